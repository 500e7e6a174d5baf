/*
 * Checks how the socket exceptions choose, store and copy their message. A null text makes the
 * message the system's own wording for the Winsock-style code, while a given text is kept up to a
 * fixed length. SocketAddressInfoException is caught as a SocketAddressException and not as a
 * SocketException.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <netdb.h>
#include <string>

#include "basekit/FormatableBuffer.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketAddressInfoException.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

TEST(SocketExceptionTest, MessageIsTheSystemTextOfTheCodeWhenNoTextIsGiven) {
    const SocketException refused("SocketException", "file.cpp", 7, "void f()", 10061, nullptr);
    // Code 10061 has to be translated to the local ECONNREFUSED first, since strerror knows errno
    // values and not Winsock numbers.
    EXPECT_STREQ(refused.getMessage(), std::strerror(ECONNREFUSED));
    EXPECT_EQ(refused.getCode(), 10061);

    FormatableBuffer<512> text;
    refused.toString(text);
    EXPECT_EQ(std::string(text.getString()), std::string("SocketException: ") + std::strerror(ECONNREFUSED) +
                                                 "\tat void f()(file.cpp:7)\tat Ext: ");
}

TEST(SocketExceptionTest, GivenTextIsKeptAndCutTo255Bytes) {
    const SocketException unbound("SocketException", "f", 1, "g", 0, "Socket is not bound yet");
    EXPECT_STREQ(unbound.getMessage(), "Socket is not bound yet");

    const std::string longText(300, 'x');
    // 300 characters go in and 255 must come out, so a longer text is cut without an error.
    const SocketAddressException cut("SocketAddressException", "f", 1, "g", 11001, longText.c_str());
    EXPECT_EQ(std::string(cut.getMessage()), longText.substr(0, 255));
}

TEST(SocketExceptionTest, CopiesOwnTheirMessage) {
    auto original = std::make_unique<SocketAddressInfoException>("SocketAddressInfoException", "f", 2, "g",
                                                                 platform::sys::WSAHOST_NOT_FOUND, nullptr);
    const std::string expected = original->getMessage();
    ASSERT_FALSE(expected.empty());
    const SocketAddressInfoException copy(*original);
    // Destroying the original before the checks would expose a copy that shares its message
    // buffer.
    original.reset();
    EXPECT_EQ(copy.getMessage(), expected);
    EXPECT_STREQ(copy.getClassName(), "SocketAddressInfoException");
    EXPECT_EQ(copy.getCode(), 11001);
}

TEST(SocketExceptionTest, AddressLookUpFailuresAreAddressExceptionsNotSocketExceptions) {
    bool caughtAsAddressException = false;
    try {
        throw SocketAddressInfoException("SocketAddressInfoException", "f", 3, "g", 11001, nullptr);
    } catch (const SocketException&) {
        FAIL() << "caught as SocketException";
    } catch (const SocketAddressException& exception) {
        caughtAsAddressException = true;
        EXPECT_STREQ(exception.getMessage(), gai_strerror(EAI_NONAME));
    }
    EXPECT_TRUE(caughtAsAddressException);
}

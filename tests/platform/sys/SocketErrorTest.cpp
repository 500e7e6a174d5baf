/*
 * Tests the translation of errno values and name lookup failures into Winsock error numbers, and
 * of those numbers into text. The texts are compared with what the system's own functions return,
 * so the test does not depend on their wording.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <netdb.h>

#include "platform/sys/SocketError.h"

using namespace platform::sys;

TEST(SocketErrorTest, ErrnoValuesKeepTheirSocketNumbers) {
    // The mapping is not one to one: EWOULDBLOCK and EINPROGRESS both give 10035, and ECONNRESET
    // and EPIPE both give 10054. ENOENT has no socket number and passes through unchanged.
    const struct {
        int error;
        int32_t code;
    } cases[] = {
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10035},
        {EALREADY, 10037},
        {ENOTSOCK, 10038},
        {EMSGSIZE, 10040},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},
        {ENETUNREACH, 10051},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {EISCONN, 10056},
        {ENOTCONN, 10057},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
        {EACCES, 10013},
        {EINTR, 10004},
        {EBADF, 10009},
        {EINVAL, 10022},
        {0, 0},
        {ENOENT, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(socketErrorFromErrno(c.error), c.code) << "errno " << c.error;
    }
    errno = ECONNREFUSED;
    EXPECT_EQ(lastSocketError(), WSAECONNREFUSED);
}

TEST(SocketErrorTest, LookUpFailuresBecomeHostErrors) {
    EXPECT_EQ(socketErrorFromLookup(EAI_NONAME), WSAHOST_NOT_FOUND);
    EXPECT_EQ(socketErrorFromLookup(EAI_AGAIN), WSATRY_AGAIN);
    EXPECT_EQ(socketErrorFromLookup(EAI_FAIL), WSANO_RECOVERY);
    EXPECT_EQ(socketErrorFromLookup(EAI_NODATA), WSANO_DATA);
    // EAI_SYSTEM means that the real reason is in errno, so errno has to be set just before the
    // call.
    errno = ENETUNREACH;
    EXPECT_EQ(socketErrorFromLookup(EAI_SYSTEM), WSAENETUNREACH);
}

TEST(SocketErrorTest, TextsComeFromTheSystem) {
    // Both languages must give the same text.
    for (TextLanguage language : {TextLanguage::UserDefault, TextLanguage::UsEnglish}) {
        EXPECT_EQ(socketErrorText(WSAECONNREFUSED, language), std::strerror(ECONNREFUSED));
        EXPECT_EQ(socketErrorText(WSAEWOULDBLOCK, language), std::strerror(EWOULDBLOCK));
        // This code has a text of its own, although EINPROGRESS is never translated to it in the
        // table above.
        EXPECT_EQ(socketErrorText(WSAEINPROGRESS, language), std::strerror(EINPROGRESS));
        EXPECT_EQ(socketErrorText(WSAHOST_NOT_FOUND, language), gai_strerror(EAI_NONAME));
        // A plain errno value reads as its own text; codes the system has no text for read as "".
        EXPECT_EQ(socketErrorText(ENOENT, language), std::strerror(ENOENT));
        EXPECT_EQ(socketErrorText(WSANOTINITIALISED, language), "");
        EXPECT_EQ(socketErrorText(0, language), "");
        EXPECT_EQ(socketErrorText(-5, language), "");
    }
}

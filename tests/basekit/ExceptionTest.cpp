/*
 * Checks the texts that the exception classes carry and the line they print through toString.
 * Exception prints class, message, location and extra text, while the standard and unknown kinds
 * print a short form. SystemException takes its code from errno or from an argument and its
 * message from the system's text for that code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "platform/sys/SystemError.h"

namespace {
// Prints into a fixed buffer of 512 characters and copies the result out before the buffer dies,
// so longer texts would be compared in their cut form.
std::string textOf(const Exception& exception) {
    FormatableBuffer<512> out;
    exception.toString(out);
    return out.getString();
}
} // namespace

TEST(ExceptionTest, PrintsClassMessageLocationAndExtra) {
    Exception e("Exception", "a.cpp", 12, "void f(int)", 7, "broken", "more");
    EXPECT_EQ(textOf(e), "Exception: broken\tat void f(int)(a.cpp:12)\tat Ext: more");
    EXPECT_EQ(e.getCode(), 7);
}

TEST(ExceptionTest, NullTextsBecomeEmpty) {
    Exception e(nullptr, nullptr, 3, nullptr, 0, nullptr, nullptr);
    EXPECT_STREQ(e.getClassName(), "");
    EXPECT_STREQ(e.getMessage(), "");
    // Only the separators and the line number 3 are left.
    EXPECT_EQ(textOf(e), ": \tat (:3)\tat Ext: ");
}

TEST(ExceptionTest, PercentInMessageIsData) {
    Exception e("Exception", "f", 1, "g", 0, "100%d %s", "");
    EXPECT_EQ(textOf(e), "Exception: 100%d %s\tat g(f:1)\tat Ext: ");
}

TEST(ExceptionTest, StandardAndUnknownPrintShortForms) {
    StandardException standard(std::runtime_error("bad thing"));
    EXPECT_EQ(textOf(standard), "StandardException: bad thing");
    EXPECT_STREQ(standard.getFile(), "unknown_file");
    UnknownException unknown;
    EXPECT_EQ(textOf(unknown), "UnknownException");
    EXPECT_STREQ(unknown.getMessage(), "unknown_message");
    EXPECT_STREQ(unknown.getFunction(), "unknown_function");
}

TEST(ExceptionTest, SystemExceptionTakesLastErrorAndItsText) {
    // Set directly before the constructor, since any library call in between may change errno.
    errno = ENOENT;
    SystemException e(EXCEPTION_SITE(SystemException));
    EXPECT_EQ(e.getCode(), ENOENT);
    EXPECT_EQ(std::string(e.getMessage()), platform::sys::systemErrorText(ENOENT));
    EXPECT_NE(std::string(e.getMessage()), "");
    EXPECT_STREQ(e.getClassName(), "SystemException");
}

TEST(ExceptionTest, CopiedSystemExceptionOwnsItsText) {
    auto original = std::make_unique<SystemException>(EXCEPTION_SITE(SystemException), EACCES);
    SystemException copy(*original);
    // Held as a string of its own, because the pointer from getMessage() may not outlive the
    // original, which is destroyed next.
    const std::string expected = original->getMessage();
    original.reset();
    EXPECT_EQ(copy.getMessage(), expected);
    EXPECT_NE(textOf(copy).find(expected), std::string::npos);
}

TEST(ExceptionTest, SystemExceptionWithoutSystemTextHasEmptyMessage) {
    SystemException e(EXCEPTION_SITE(SystemException), 987654);
    EXPECT_STREQ(e.getMessage(), "");
    // A search limited to position 0 tests that the text starts this way; the rest depends on
    // where this source file lies.
    EXPECT_EQ(textOf(e).rfind("SystemException: \tat ", 0), 0u);
}

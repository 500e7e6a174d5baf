/*
 * Checks the messages, text form and extra data of the exceptions, and the switch that turns
 * invariant checks on.
 */
#include "basekit/AssertionFailException.h"
#include "vazava/VazavaException.h"
#include "vazava/aio/IOException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "basekit/FormatableBuffer.h"

TEST(VazavaExceptionTest, CodeSelectsTheMessage) {
    // Codes without a message of their own fall back to the general text; 2 and 18 stand for such
    // gaps.
    struct Case {
        int32_t code;
        const char* message;
    } cases[] = {{1, "Write error"},         {11, "Storage corrupted"},   {12, "Overwrite error"},
                 {13, "Journal error"},      {14, "PageLink error"},      {15, "PageLoad error"},
                 {16, "MediaID error"},      {17, "Bad Page Full"},       {21, "Not enough space"},
                 {22, "Repository is mismatch"}, {23, "Invalid storage"}, {24, "Page overwritten"},
                 {2, "Unknown exception"},   {18, "Unknown exception"}};
    for (const Case& c : cases) {
        VazavaException e(EXCEPTION_SITE(VazavaException), c.code);
        EXPECT_STREQ(e.getMessage(), c.message) << c.code;
        EXPECT_EQ(e.getCode(), c.code);
    }
}

TEST(VazavaExceptionTest, TextFormIsTheSharedOne) {
    VazavaException e("VazavaException", "util/StorageUtility", 42, "bool f()", 24);
    FormatableBuffer<256> text;
    e.toString(text);
    // The extra text is empty, so the line ends right after "Ext: ".
    EXPECT_STREQ(text.getString(), "VazavaException: Page overwritten\tat bool f()(util/StorageUtility:42)\tat Ext: ");
    EXPECT_STREQ(e.getExtra(), "");
}

TEST(VazavaExceptionTest, IOExceptionCarriesTheTransfer) {
    errno = EIO;
    IOException e(EXCEPTION_SITE(IOException), 7, 0x100000000ULL, 4096);
    // Cleared after construction, so the EIO below must have been captured by the constructor.
    errno = 0;
    EXPECT_EQ(e.getCode(), EIO);
    EXPECT_EQ(e.handle(), 7);
    // 2^32 would come back as 0 from a 32-bit field.
    EXPECT_EQ(e.offset(), 0x100000000ULL);
    EXPECT_EQ(e.length(), 4096u);
    EXPECT_STREQ(e.getClassName(), "IOException");
    EXPECT_FALSE(std::string(e.getMessage()).empty());
}

TEST(VazavaExceptionTest, ChecksThrowOnlyWhileSwitchedOn) {
    const int page = 3;
    EXPECT_FALSE(assertionsEnabled());
    // The checks are off here, so even a false condition passes.
    EXPECT_NO_THROW(ASSERT_INVARIANT(page == 4));
    setAssertionsEnabled(true);
    try {
        ASSERT_INVARIANT(page == 4);
        ADD_FAILURE() << "no exception";
    } catch (const AssertionFailException& e) {
        EXPECT_STREQ(e.getMessage(), "page == 4");
        EXPECT_EQ(e.getCode(), 0);
    }
    // The switch outlasts this test, so later tests would otherwise run with checks on.
    setAssertionsEnabled(false);
}

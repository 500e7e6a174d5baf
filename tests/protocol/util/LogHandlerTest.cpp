/*
 * Exercises the process-wide log handler, the shared random source and page positions. Log lines
 * are read back through a debug capture or through a handler installed in place of the default.
 * The installed handler is shared state, so the test that swaps it restores the default before its
 * own handler goes out of scope.
 */
#include "protocol/util/DefaultLogHandler.h"
#include "protocol/util/PagePosition.h"
#include "protocol/util/Random.h"

#include <gtest/gtest.h>

#include <set>

#include "support/DebugCapture.h"

TEST(LogHandlerTest, WritesOneLineWithTheLevelName) {
    DebugCapture capture;
    DefaultLogHandler::instance()->log(ILogHandler::Debug, "page 7 saved", nullptr);
    // Level 7 has no name, so the line carries UNKNOWN instead of failing.
    DefaultLogHandler::instance()->log(7, "odd level", "here");
    EXPECT_TRUE(capture.contains("[DEBUG] Log in thread \""));
    // A null place leaves nothing between "at " and the line end.
    EXPECT_TRUE(capture.contains("): page 7 saved\tat \n"));
    EXPECT_TRUE(capture.contains("[UNKNOWN] Log in thread"));
    EXPECT_TRUE(capture.contains("odd level\tat here\n"));
}

TEST(LogHandlerTest, InstalledHandlerTakesTheLines) {
    struct Collector : ILogHandler {
        void log(uint32_t level, const char* message, const char*) override {
            lastLevel = level;
            lastMessage = message;
        }
        // Starts at a value the test does not log, so the 1 seen later must come from the call.
        uint32_t lastLevel = 99;
        std::string lastMessage;
    } collector;
    DefaultLogHandler::install(&collector);
    DefaultLogHandler::instance()->log(ILogHandler::Error, "failed", nullptr);
    DefaultLogHandler::install(nullptr);
    EXPECT_EQ(collector.lastLevel, 1u);
    EXPECT_EQ(collector.lastMessage, "failed");
    EXPECT_NE(DefaultLogHandler::instance(), &collector);
}

TEST(LogHandlerTest, FatalEndsTheProcessAfterTheLine) {
    // The death test runs the call in a child process; the empty pattern accepts whatever it
    // prints.
    EXPECT_DEATH(DefaultLogHandler::instance()->log(ILogHandler::Fatal, "the end", nullptr), "");
}

TEST(RandomTest, OneInstanceDrawsVaryingValues) {
    EXPECT_EQ(Random::instance(), Random::instance());
    std::set<uint32_t> values;
    for (int i = 0; i < 16; ++i) {
        values.insert(Random::instance()->next());
    }
    EXPECT_GT(values.size(), 8u);
}

TEST(PagePositionTest, ZeroPageIsNoPosition) {
    PagePosition none;
    EXPECT_TRUE(none.isNull());
    PagePosition page(5);
    EXPECT_EQ(page.number(), 5u);
    EXPECT_EQ(page.offset(), 0u);
    PagePosition item(5, 128);
    EXPECT_NE(page, item);
    item.clear();
    EXPECT_EQ(item, none);
}

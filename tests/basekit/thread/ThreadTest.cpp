/*
 * Checks the life of a Thread through Probe, whose run either returns or throws in one of three
 * ways. Debug output is captured because the start, finish and escaped-exception reports appear
 * there. join must return however run ended, and results are read after it, when run is over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "basekit/Exception.h"
#include "basekit/thread/Thread.h"
#include "support/DebugCapture.h"

namespace {
class Probe : public Thread {
public:
    enum class Ending { Return, ThrowException, ThrowStandard, ThrowInt };

    explicit Probe(Ending ending) : Thread("probe", 1, 2), _ending(ending) {}

    void run() override {
        // Recorded for the test to read after join: currentThread must find this very object from
        // inside run.
        sawSelf = &Thread::currentThread() == this;
        ranOn = Thread::currentSystemId();
        switch (_ending) {
        case Ending::Return:
            return;
        case Ending::ThrowException:
            // The %d has no argument and must come out unchanged, which shows that the message is
            // not used as a format string.
            throw Exception("Exception", "probe.cpp", 9, "void run()", 0, "failed 5%d", "x");
        case Ending::ThrowStandard:
            throw std::runtime_error("std failure");
        case Ending::ThrowInt:
            throw 42;
        }
    }

    std::atomic<bool> sawSelf{false};
    std::atomic<uint32_t> ranOn{0};

private:
    Ending _ending;
};
} // namespace

TEST(ThreadTest, JoinOnNeverStartedThreadReturnsAtOnce) {
    Probe probe(Probe::Ending::Return);
    probe.join();
    EXPECT_FALSE(probe.isRunning());
}

TEST(ThreadTest, RunsRegisteredAndLogsStartAndFinish) {
    DebugCapture capture;
    Probe probe(Probe::Ending::Return);
    probe.start();
    probe.join();
    EXPECT_TRUE(probe.sawSelf);
    EXPECT_EQ(probe.getId(), probe.ranOn.load());
    const std::string id = std::to_string(probe.getId());
    EXPECT_TRUE(capture.contains("Starting thread: \"probe\"(ID=" + id + ") "));
    EXPECT_TRUE(capture.contains("Finishing thread: \"probe\"(ID=" + id + ")"));
}

TEST(ThreadTest, CurrentThreadOutsideAnyThreadIsNull) {
    // The test's own thread was not started through Thread, so a shared null object stands in and
    // callers still get a valid reference.
    Thread& current = Thread::currentThread();
    EXPECT_EQ(&current, &NullThread::instance());
    EXPECT_STREQ(current.getName(), "Null");
}

TEST(ThreadTest, EscapingThrowsReachTheHandlerAndReleaseJoiners) {
    struct Case {
        Probe::Ending ending;
        std::string handlerLine;
        bool exceptionLineFirst;
    };
    const Case cases[] = {
        {Probe::Ending::ThrowException, "Exception: failed 5%d\tat void run()(probe.cpp:9)\n", true},
        {Probe::Ending::ThrowStandard, "StandardException: std failure\tat unknown_function(unknown_file:0)\n", false},
        {Probe::Ending::ThrowInt, "UnknownException: unknown_message\tat unknown_function(unknown_file:0)\n", false},
    };
    for (const Case& c : cases) {
        DebugCapture capture;
        Probe probe(c.ending);
        probe.start();
        probe.join();
        const std::string id = std::to_string(probe.getId());
        const auto writes = capture.writes();
        int handlerLines = 0;
        for (const auto& w : writes) {
            // rfind with position 0 matches only at the start of the write, so it works as a
            // prefix test.
            if (w.rfind("Exception in thread \"probe\"(ID=" + id + ") ", 0) == 0) {
                ++handlerLines;
                EXPECT_EQ(w, "Exception in thread \"probe\"(ID=" + id + ") " + c.handlerLine);
            }
        }
        EXPECT_EQ(handlerLines, 1);
        // A thread that ends by a throw logs no finish line.
        EXPECT_FALSE(capture.contains("Finishing thread"));
        // Of the three cases only ThrowException also logs a line of its own, with the extra text
        // x that the handler's line leaves out.
        EXPECT_EQ(capture.contains("Exception: failed 5%d\tat void run()(probe.cpp:9)\tat Ext: x"),
                  c.exceptionLineFirst);
        EXPECT_FALSE(probe.isRunning());
    }
}

TEST(ThreadTest, ThreadCanBeStartedAgainAfterItFinished) {
    Probe probe(Probe::Ending::Return);
    probe.start();
    probe.join();
    // Cleared so that the check below proves the second run happened.
    probe.sawSelf = false;
    probe.start();
    probe.join();
    EXPECT_TRUE(probe.sawSelf);
    EXPECT_EQ(probe.getId(), probe.ranOn.load());
}

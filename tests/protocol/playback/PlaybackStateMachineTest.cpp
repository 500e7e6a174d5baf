// The playback state machine as a table of state x event: the context calls each event makes and the
// state it leads to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basekit/BitMask32.h"
#include "codec/MediaFrame.h"
#include "protocol/playback/IPlaybackStateMachineContext.h"
#include "protocol/playback/PlaybackRequest.h"
#include "protocol/playback/PlaybackStateMachine.h"

namespace {
// Writes every context call as a short text.
class LoggingContext : public IPlaybackStateMachineContext {
public:
    // Logs kind, play type and channels. A mask may sit in the request itself or in its play part,
    // and the OR shows it from either place. The step kSecond gives "send 0/2/2".
    void sendRequest(const PlaybackRequest& r) override {
        log.push_back("send " + std::to_string(r.kind) + "/" + std::to_string(r.play.playType) + "/" +
                      std::to_string(r.channels.getFlags() | r.play.channels.getFlags()));
    }
    void sendStop() override { log.push_back("stop"); }
    void resume(const BitMask32& channels) override {
        log.push_back("resume " + std::to_string(channels.getFlags()));
    }
    void notifyPlayStarted(const PlaybackRequest& r) override {
        log.push_back("started " + std::to_string(r.kind));
    }
    // Ignores the frame, flag and position and logs the play type of the request that comes with
    // them, which shows which request the machine holds as the running one.
    void deliverFrame(const MediaFrame&, bool, const MediaPosition&, const PlaybackRequest& r) override {
        log.push_back("deliver " + std::to_string(r.play.playType));
    }
    void notifyStopped(uint32_t reason) override { log.push_back("stopped " + std::to_string(reason)); }
    void notifyChannelsChanged(const BitMask32& channels) override {
        log.push_back("channels " + std::to_string(channels.getFlags()));
    }
    // Receives just the play part, so a jump shows here under the play type the machine gave it,
    // not under its kind.
    void setCurrentRequest(const PlayRequest& r) override {
        log.push_back("current " + std::to_string(r.playType));
    }

    // Keeps the calls in the order they were made; the tests compare the whole list, so an extra
    // or swapped call fails too.
    std::vector<std::string> log;
};

PlaybackRequest playOf(uint32_t playType, uint32_t channels) {
    PlayRequest play;
    play.playType = playType;
    play.channels = BitMask32(channels);
    play.direction = PlayRequest::FORWARD;
    play.argument = 1;
    play.streams = 3;
    // The wrapped play has kind 0, the first number in the expected "send" texts.
    return PlaybackRequest::ofPlay(play);
}

PlaybackRequest jumpOf(uint32_t kind) {
    PlaybackRequest request;
    request.kind = kind;
    // Starts every jump as play type 1, so a change to 3 by the machine can be told from a type
    // that was merely carried along.
    request.play.playType = PlayRequest::PLAY;
    return request;
}

// The first request (R1, a play of channel 1) and the one of the event (R2, a step of channel 2).
const PlaybackRequest kFirst = playOf(PlayRequest::PLAY, 1);
// Differs from kFirst in both play type and channels, so one log entry is enough to tell which
// request was used.
const PlaybackRequest kSecond = playOf(PlayRequest::STEP, 2);
// Bits 2 and 3, which overlap neither channel 1 of the first request nor channel 2 of the second;
// a mask of 12 in the log can come from the channel change alone.
constexpr uint32_t kChannels = 12;

// Owns a context and a machine and brings them to a start state. The part of a name after the
// slash picks between two histories that end in the same state but answer later events
// differently.
class Machine {
public:
    // Drives a fresh machine into the named state with the machine's own events.
    explicit Machine(const std::string& start) {
        const MediaFrame frame;
        const MediaPosition position;
        if (start == "DISCONNECTED") {
            return;
        }
        // The steps build on each other: storageUnknown leaves DISCONNECTED, storageKnown leads to
        // INIT, and the play then leads to WAITING_FOR_REPLY. The early returns skip the clearing
        // at the end, which is fine because neither storage event makes a context call on this
        // path.
        machine.storageUnknown();
        if (start == "STORAGE_UNKNOWN") {
            return;
        }
        machine.storageKnown();
        if (start == "INIT") {
            return;
        }
        machine.play(kFirst);
        if (start == "WAITING_FOR_STOP/stopAfter") {
            // A stop before any frame leaves no request to send afterwards, so the next stopped
            // event ends in STOPPED.
            machine.stop();
        } else if (start == "STOPPED/notPlaying") {
            // The stop arrives before any frame, so the play never began. A new play from here
            // goes out without a stop in front of it.
            machine.stopped(1);
        } else if (start != "WAITING_FOR_REPLY") {
            // The first frame turns WAITING_FOR_REPLY into PLAYING. The start name PLAYING has no
            // branch of its own: it is what remains when neither check below matches.
            machine.frameReceived(frame, true, position);
            if (start == "WAITING_FOR_STOP") {
                // Unlike a plain stop, a channel change keeps the request and sends it again once
                // the stop has arrived.
                machine.changeChannels(BitMask32(1));
            } else if (start == "STOPPED/wasPlaying") {
                // The stop comes after a frame, so the machine remembers that it was playing: a
                // new play then sends a stop first, and a channel change resumes.
                machine.stopped(1);
            }
        }
        // Drops the calls made on the way here, so the log holds just what the tested event
        // causes.
        context.log.clear();
    }

    LoggingContext context;
    // Must stay below the context: members are built in declaration order and destroyed in
    // reverse, so the context outlives the machine that calls it.
    PlaybackStateMachine machine{context};
};

// The start state may carry a history after the slash, but next is the bare name the machine
// reports: a row starting in "STOPPED/wasPlaying" can end in "STOPPED".
struct Row {
    const char* state;
    const char* event;
    std::vector<std::string> calls;
    const char* next;
};

// Turns an event name into the call with fixed arguments. A name that matches no branch raises
// nothing, so a new event in the table needs a branch here.
void raise(PlaybackStateMachine& machine, const std::string& event) {
    const MediaFrame frame;
    const MediaPosition position;
    if (event == "play") {
        machine.play(kSecond);
    } else if (event == "stop") {
        machine.stop();
    } else if (event == "changeChannels") {
        machine.changeChannels(BitMask32(kChannels));
    } else if (event == "stopped") {
        // Reason 3 differs from the reason 1 used while driving a machine to its start state, so
        // "stopped 3" in the log is the reason of this event passed on.
        machine.stopped(3);
    } else if (event == "frameReceived") {
        machine.frameReceived(frame, true, position);
    } else if (event == "storageUnknown") {
        machine.storageUnknown();
    } else if (event == "disconnected") {
        machine.disconnected();
    } else if (event == "storageChanging") {
        machine.storageChanging();
    } else if (event == "storageKnown") {
        machine.storageKnown();
    }
}

using Calls = std::vector<std::string>;
// This list and the next must stay above the table, which copies them while the file's constants
// are initialized in order of definition.
const Calls kNone;
// The request is sent first and becomes current afterwards; a swapped order would fail the
// comparison.
const Calls kIssueSecond = {"send 0/2/2", "current 2"};

// The table. Events every state answers alike (storageUnknown, disconnected, storageChanging) are in
// their own rows below for every state.
const std::vector<Row> kTable = {
    {"DISCONNECTED", "play", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "stop", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "changeChannels", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "stopped", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "frameReceived", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "storageKnown", kNone, "DISCONNECTED"},
    {"DISCONNECTED", "storageChanging", kNone, "DISCONNECTED"},

    {"STORAGE_UNKNOWN", "play", kNone, "STORAGE_UNKNOWN"},
    {"STORAGE_UNKNOWN", "stop", kNone, "STORAGE_UNKNOWN"},
    {"STORAGE_UNKNOWN", "changeChannels", kNone, "STORAGE_UNKNOWN"},
    {"STORAGE_UNKNOWN", "stopped", kNone, "STORAGE_UNKNOWN"},
    {"STORAGE_UNKNOWN", "frameReceived", kNone, "STORAGE_UNKNOWN"},
    {"STORAGE_UNKNOWN", "storageKnown", kNone, "INIT"},

    {"INIT", "play", kIssueSecond, "WAITING_FOR_REPLY"},
    {"INIT", "stop", kNone, "INIT"},
    {"INIT", "changeChannels", kNone, "INIT"},
    {"INIT", "stopped", kNone, "INIT"},
    {"INIT", "frameReceived", kNone, "INIT"},
    {"INIT", "storageKnown", kNone, "INIT"},

    {"WAITING_FOR_REPLY", "play", {"stop"}, "WAITING_FOR_STOP"},
    {"WAITING_FOR_REPLY", "stop", {"stop"}, "WAITING_FOR_STOP"},
    {"WAITING_FOR_REPLY", "changeChannels", {"channels 12", "stop"}, "WAITING_FOR_STOP"},
    {"WAITING_FOR_REPLY", "stopped", {"stopped 3"}, "STOPPED"},
    {"WAITING_FOR_REPLY", "frameReceived", {"started 0", "deliver 1"}, "PLAYING"},
    {"WAITING_FOR_REPLY", "storageKnown", kNone, "WAITING_FOR_REPLY"},

    {"PLAYING", "play", {"stop"}, "WAITING_FOR_STOP"},
    {"PLAYING", "stop", {"stop"}, "WAITING_FOR_STOP"},
    {"PLAYING", "changeChannels", {"channels 12", "stop"}, "WAITING_FOR_STOP"},
    {"PLAYING", "stopped", {"stopped 3"}, "STOPPED"},
    {"PLAYING", "frameReceived", {"deliver 1"}, "PLAYING"},
    {"PLAYING", "storageKnown", kNone, "PLAYING"},

    // Entered from PLAYING by a channel change to 1: it keeps R1 with channel 1 and sends it after the stop.
    {"WAITING_FOR_STOP", "play", kNone, "WAITING_FOR_STOP"},
    {"WAITING_FOR_STOP", "stop", kNone, "WAITING_FOR_STOP"},
    {"WAITING_FOR_STOP", "changeChannels", {"channels 12"}, "WAITING_FOR_STOP"},
    {"WAITING_FOR_STOP", "stopped", {"send 0/1/1", "current 1"}, "WAITING_FOR_REPLY"},
    {"WAITING_FOR_STOP", "frameReceived", kNone, "WAITING_FOR_STOP"},
    {"WAITING_FOR_STOP", "storageKnown", kNone, "WAITING_FOR_STOP"},
    {"WAITING_FOR_STOP/stopAfter", "stopped", {"stopped 3"}, "STOPPED"},
    {"WAITING_FOR_STOP/stopAfter", "play", kNone, "WAITING_FOR_STOP"},

    {"STOPPED/wasPlaying", "play", {"stop", "send 0/2/2", "current 2"}, "WAITING_FOR_REPLY"},
    {"STOPPED/notPlaying", "play", kIssueSecond, "WAITING_FOR_REPLY"},
    {"STOPPED/wasPlaying", "stop", {"stop", "stopped 1"}, "STOPPED"},
    {"STOPPED/wasPlaying", "changeChannels", {"resume 12"}, "WAITING_FOR_REPLY"},
    {"STOPPED/wasPlaying", "stopped", kNone, "STOPPED"},
    {"STOPPED/wasPlaying", "frameReceived", kNone, "STOPPED"},
    {"STOPPED/wasPlaying", "storageKnown", kNone, "STOPPED"},
};

// Lists both histories of WAITING_FOR_STOP and of STOPPED, since what a state remembers must not
// change its answer to these events. A new state or history needs an entry here as well as its
// rows in the table.
const std::vector<const char*> kEveryState = {"DISCONNECTED",
                                              "STORAGE_UNKNOWN",
                                              "INIT",
                                              "WAITING_FOR_REPLY",
                                              "PLAYING",
                                              "WAITING_FOR_STOP",
                                              "WAITING_FOR_STOP/stopAfter",
                                              "STOPPED/wasPlaying",
                                              "STOPPED/notPlaying"};
} // namespace

TEST(PlaybackStateMachineTable, EachStateAndEvent) {
    for (const Row& row : kTable) {
        // A new machine for each row keeps the rows independent of their order.
        Machine m(row.state);
        raise(m.machine, row.event);
        EXPECT_EQ(m.context.log, row.calls) << row.state << " + " << row.event;
        EXPECT_STREQ(m.machine.current().name(), row.next) << row.state << " + " << row.event;
    }
}

TEST(PlaybackStateMachineTable, StorageAndDisconnectionEventsFromEveryState) {
    for (const char* state : kEveryState) {
        // DISCONNECTED is the one start state that differs, and only for storageChanging, which it
        // ignores.
        const bool disconnected = std::string(state) == "DISCONNECTED";
        {
            Machine m(state);
            raise(m.machine, "storageUnknown");
            // No stop goes out even from PLAYING: the machine drops what it was doing without a
            // word to the context.
            EXPECT_TRUE(m.context.log.empty()) << state;
            EXPECT_STREQ(m.machine.current().name(), "STORAGE_UNKNOWN") << state;
        }
        {
            Machine m(state);
            raise(m.machine, "disconnected");
            EXPECT_TRUE(m.context.log.empty()) << state;
            EXPECT_STREQ(m.machine.current().name(), "DISCONNECTED") << state;
        }
        {
            Machine m(state);
            raise(m.machine, "storageChanging");
            // Here the stop is sent from every connected state, INIT and STORAGE_UNKNOWN included,
            // where nothing is playing.
            EXPECT_EQ(m.context.log, disconnected ? kNone : Calls{"stop"}) << state;
            EXPECT_STREQ(m.machine.current().name(), disconnected ? "DISCONNECTED" : "STORAGE_UNKNOWN")
                << state;
        }
    }
}

// What a state keeps shows in the request it sends later.
TEST(PlaybackStateMachineTable, KeptRequestsAreSentAfterTheStop) {
    {
        Machine m("PLAYING");
        m.machine.play(kSecond);
        // The play alone sends just the stop. The new request is held until this event, which then
        // issues it instead of reporting the stop to the listener.
        m.machine.stopped(1);
        EXPECT_EQ(m.context.log, (Calls{"stop", "send 0/2/2", "current 2"}));
    }
    {
        Machine m("WAITING_FOR_REPLY");
        m.machine.changeChannels(BitMask32(kChannels));
        m.machine.stopped(1);
        // The first request goes out again with its play type 1 kept and its channels replaced: 1
        // becomes 12.
        EXPECT_EQ(m.context.log, (Calls{"channels 12", "stop", "send 0/1/12", "current 1"}));
    }
    {
        // A play while waiting for the stop replaces the request and cancels a stop asked before.
        Machine m("WAITING_FOR_STOP/stopAfter");
        // Makes no context call by itself, as the table shows for this start, so the whole log
        // below comes from the stopped event.
        m.machine.play(kSecond);
        m.machine.stopped(1);
        EXPECT_EQ(m.context.log, (Calls{"send 0/2/2", "current 2"}));
        EXPECT_STREQ(m.machine.current().name(), "WAITING_FOR_REPLY");
    }
}

// A jump to a position, to a media id or to a near position is current as play type 3; a jump to an
// event keeps the play type it carries.
TEST(PlaybackStateMachineTable, JumpsAreCurrentAsPlayType3) {
    const struct {
        uint32_t kind;
        const char* current;
    } cases[] = {{PlaybackRequest::JUMP_TO_POSITION, "current 3"},
                 {PlaybackRequest::JUMP_TO_EVENT, "current 1"},
                 {PlaybackRequest::JUMP_TO_MEDIA_ID, "current 3"},
                 {PlaybackRequest::JUMP_TO_NEAR_POSITION, "current 3"}};
    for (const auto& test : cases) {
        Machine m("INIT");
        m.machine.play(jumpOf(test.kind));
        // Guards the index below: from INIT a play makes exactly two calls, the send and then the
        // current request.
        ASSERT_EQ(m.context.log.size(), 2u);
        EXPECT_EQ(m.context.log[1], test.current) << test.kind;
        // Cleared so that the first entry after the frame is the start notice.
        m.context.log.clear();
        m.machine.frameReceived(MediaFrame(), false, MediaPosition());
        // The notice still carries the jump's own kind, so turning the play type into 3 does not
        // turn the request into a plain play.
        EXPECT_EQ(m.context.log.front(), "started " + std::to_string(test.kind));
    }
}

// The states move before they act: a send that throws leaves the machine in the state the table names.
TEST(PlaybackStateMachineTable, AFailingSendLeavesTheNextState) {
    // Fails on sending a request only; stops and notices are still logged, so the machine can go
    // on after the failure.
    class ThrowingContext : public LoggingContext {
    public:
        void sendRequest(const PlaybackRequest&) override { throw std::runtime_error("lane full"); }
    };
    // Built by hand because Machine owns a plain LoggingContext. The two storage events below
    // bring it to INIT, where a play is sent at once.
    ThrowingContext context;
    PlaybackStateMachine machine(context);
    machine.storageUnknown();
    machine.storageKnown();
    // The exception has to pass through play() to the caller; the machine does not swallow it.
    EXPECT_THROW(machine.play(kFirst), std::runtime_error);
    EXPECT_STREQ(machine.current().name(), "WAITING_FOR_REPLY");
    // The mutex was released: another thread gets in.
    std::thread other([&] { machine.stop(); });
    // If the throw had left the mutex locked, this join would wait for good. A second thread is
    // needed because a recursive mutex would let the first one back in regardless.
    other.join();
    // The stop is answered as in any WAITING_FOR_REPLY, so the failed send left a state that still
    // works. Reading it after the join keeps the two threads from racing.
    EXPECT_STREQ(machine.current().name(), "WAITING_FOR_STOP");
}

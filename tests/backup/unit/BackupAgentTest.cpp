// The backup agent's states over a playback client whose transport logs what it sends: each row drives a
// fresh agent into a state, raises one event and checks the reports, the writer hooks, the requests and
// the state it leads to. Frames and stops travel the client's real path: backup mode, the one ordered
// queue and its dispatcher thread.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "BackupTestSupport.h"
#include "LoggingClient.h"
#include "PlaybackFixtures.h"
#include "backup/BackupAgent.h"
#include "backup/BackupTarget.h"
#include "codec/TextInFrame.h"
#include "support/TempDir.h"

namespace {
using namespace std::chrono_literals;

// Logs the section-list request too, and may announce the backup network-fail option.
class BackupClient : public LoggingClient {
public:
    void requestSectionList(const Interval&, const BitMask32& channels) override {
        log("sections " + std::to_string(channels.getFlags()));
    }
    uint32_t maxMediaSize() override { return 4242; }
    bool backupNetworkFailSupported() override { return networkFail; }
    bool networkFail = false;
};

// Waits until the client's last request is the text; the agent asks for stops on a thread of their own.
bool lastSent(LoggingClient& client, const std::string& text) {
    for (int round = 0; round < 250; ++round) {
        const std::vector<std::string> sent = client.sent();
        if (!sent.empty() && sent.back() == text) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A writer of the test's own: it logs its hooks and answers what the row sets.
class ScriptedAgent : public BackupAgent {
public:
    std::vector<std::string> hooks() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _hooks;
    }
    bool prepareResult = true;
    int32_t writeResult = 0;
    int32_t textInResult = 0;
    bool finishResult = true;

protected:
    bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) override {
        hook("prepare " + std::to_string(maxMediaSize));
        std::ofstream(path) << "output";
        return prepareResult;
    }
    int32_t implWriteMediaFrame(const MediaFrame& frame) override {
        hook(frame.mediaType() == VideoMedia ? "video " + std::to_string(frame.mediaID()) : "audio");
        _wrote = _wrote || writeResult == 0;
        return writeResult;
    }
    int32_t implWriteTextIn(const TextInFrame&) override {
        hook("text-in");
        return textInResult;
    }
    int32_t implWriteData(const MediaFrame&) override {
        hook("data");
        return 0;
    }
    bool implFinish() override {
        hook("finish");
        return finishResult;
    }
    void implAbort(int32_t reason) override { hook("abort " + std::to_string(reason)); }
    bool implHasOutput() const override { return _wrote; }

private:
    void hook(std::string text) {
        std::lock_guard<std::mutex> guard(_mutex);
        _hooks.push_back(std::move(text));
    }
    std::mutex _mutex;
    std::vector<std::string> _hooks;
    bool _wrote = false;
};

const Interval kInterval{DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 10, 1, 39, 0)};

// A client, agent and listener of a row's own, the backup started on camera 0.
struct RowBackup {
    RowBackup(RecordingListener& control, const std::string& target) : target(target) {
        client.start(0, &control);
        client.sessionOpened(1007);
        client.storageKnown();
    }
    // The client's dispatcher may still deliver to the agent, which goes first.
    ~RowBackup() { client.halt(); }
    bool start() {
        return agent.start(target, kInterval, &listener, &client, BitMask32(1), false, false, "");
    }
    // Started, with the sections answered.
    bool startWith(const SectionIds& sections) {
        if (!start()) {
            return false;
        }
        agent.playbackSectionList(1007, BitMask32(1), kInterval, sections);
        return true;
    }
    void writeVideo() {
        FrameSpec spec;
        spec.payload.assign(4, 0);
        OwnedFrame frame = makeFrame(spec);
        agent.playbackVideoFrame(1007, true, 1, frame.frame);
    }

    std::string target;
    BackupClient client;
    ScriptedAgent agent;
    RecordingBackupListener listener;
};

class BackupAgentStates : public ::testing::Test {
protected:
    void SetUp() override {
        client.start(0, &control);
        client.sessionOpened(1007);
        client.storageKnown();
        target = folder.file("backup.avi");
    }
    // The client's dispatcher may still deliver to the agent, which goes first.
    void TearDown() override { client.halt(); }

    bool start() {
        return agent.start(target, kInterval, &listener, &client, BitMask32(0x5), true, false, "");
    }
    // The section list as the client hands it on.
    void sections(const SectionIds& ids) { agent.playbackSectionList(1007, BitMask32(0x5), kInterval, ids); }
    void video(uint64_t id, uint16_t sequence, int32_t second, bool flag = true) {
        FrameSpec spec;
        spec.sequence = sequence;
        spec.time = kInterval.getBegin().addSeconds(second);
        spec.payload.assign(8, 1);
        OwnedFrame frame = makeFrame(spec);
        frame.frame.setMediaID(id);
        client.frameReceived(frame.frame, flag, MediaPosition(1, static_cast<uint32_t>(id), 0));
    }
    bool waitForState(BackupAgent::State state) {
        for (int round = 0; round < 250 && agent.state() != state; ++round) {
            std::this_thread::sleep_for(20ms);
        }
        return agent.state() == state;
    }
    // Drives the agent to Recording: one section, the jump arrives, the play is asked.
    void record() {
        ASSERT_TRUE(start());
        sections({7});
        client.stopped(4);
        ASSERT_TRUE(waitForState(BackupAgent::Recording));
        // The agent is Recording before its play request goes out.
        ASSERT_TRUE(lastSent(client, "play 1"));
    }

    TempDir folder;
    std::string target;
    RecordingListener control;
    BackupClient client;
    ScriptedAgent agent;
    RecordingBackupListener listener;
};

TEST_F(BackupAgentStates, StartPreparesTakesTheClientAndAsksForTheSections) {
    std::ofstream(target) << "an older backup";
    ASSERT_TRUE(start());
    EXPECT_EQ(agent.state(), BackupAgent::AwaitingSections);
    EXPECT_EQ(agent.hooks(), (std::vector<std::string>{"prepare 4242"}));
    EXPECT_EQ(client.listener(), &agent);
    EXPECT_TRUE(client.backupMode());
    EXPECT_EQ(client.sent(), (std::vector<std::string>{"open 1048576", "sections 5"}));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"started"}));
}

// Preparation that fails, a target that cannot be deleted and a start while a backup runs.
TEST_F(BackupAgentStates, StartsThatFail) {
    agent.prepareResult = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(agent.hooks(), (std::vector<std::string>{"prepare 4242", "abort 4"}));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"started", "failed 4"}));
    EXPECT_FALSE(fileExists(target));
    EXPECT_EQ(client.listener(), &control);
    EXPECT_FALSE(client.backupMode());
    EXPECT_EQ(agent.state(), BackupAgent::Idle);

    // A folder in the way of the target cannot be deleted: no preparation.
    const std::string blocked = folder.file("blocked.avi");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    RecordingBackupListener second;
    EXPECT_FALSE(agent.start(blocked, kInterval, &second, &client, BitMask32(1), false, false, ""));
    EXPECT_EQ(agent.hooks().size(), 3u);
    EXPECT_EQ(agent.hooks().back(), "abort 4");
    EXPECT_EQ(second.calls(), (std::vector<std::string>{"started", "failed 4"}));

    // A start while a backup runs is refused and leaves the running one alone.
    agent.prepareResult = true;
    ASSERT_TRUE(start());
    RecordingBackupListener third;
    EXPECT_FALSE(agent.start(target, kInterval, &third, &client, BitMask32(1), false, false, ""));
    EXPECT_TRUE(third.calls().empty());
    EXPECT_EQ(agent.state(), BackupAgent::AwaitingSections);
    EXPECT_EQ(client.listener(), &agent);
}

struct SectionRow {
    const char* name;
    SectionIds sections;
    std::vector<std::string> reports;
    BackupAgent::State next;
    bool jumped;
};

TEST_F(BackupAgentStates, SectionListDecidesBetweenNoDataJumpAndChoice) {
    const SectionRow rows[] = {
        {"none", {}, {"started", "failed 1"}, BackupAgent::Idle, false},
        {"one", {7}, {"started"}, BackupAgent::Jumping, true},
        {"several", {7, 8}, {"started", "sections 2"}, BackupAgent::AwaitingSections, false},
    };
    for (const SectionRow& row : rows) {
        RowBackup backup(control, target);
        ASSERT_TRUE(backup.startWith(row.sections));
        EXPECT_EQ(backup.listener.calls(), row.reports) << row.name;
        EXPECT_EQ(backup.agent.state(), row.next) << row.name;
        const std::vector<std::string> sent = backup.client.sent();
        EXPECT_EQ(sent.back() == "play 3", row.jumped) << row.name;
        EXPECT_EQ(fileExists(target), row.next != BackupAgent::Idle) << row.name;
    }
}

// While the host chooses: a pick jumps, 0 or a cancel end the backup at once, without a stop.
TEST_F(BackupAgentStates, ChoosingASectionPickingNoneOrCancelling) {
    ASSERT_TRUE(start());
    sections({7, 8});
    agent.selectSection(8);
    EXPECT_EQ(agent.state(), BackupAgent::Jumping);
    EXPECT_EQ(client.sent().back(), "play 3");

    for (const bool byCancel : {false, true}) {
        RowBackup backup(control, target);
        ASSERT_TRUE(backup.startWith({7, 8}));
        byCancel ? backup.agent.cancel() : backup.agent.selectSection(0);
        EXPECT_EQ(backup.listener.calls(), (std::vector<std::string>{"started", "sections 2", "failed 5"}))
            << byCancel;
        EXPECT_EQ(backup.agent.state(), BackupAgent::Idle) << byCancel;
        EXPECT_EQ(backup.client.listener(), &control) << byCancel;
        // Nothing was written: the prepared output goes.
        EXPECT_EQ(backup.agent.hooks().back(), "abort 5") << byCancel;
        EXPECT_FALSE(fileExists(target)) << byCancel;
    }
}

TEST_F(BackupAgentStates, TheJumpArrivingStartsThePlayOtherStopsMeanNoData) {
    record();
    EXPECT_EQ(client.currentRequest().streams, 7u);

    RowBackup other(control, folder.file("other.avi"));
    ASSERT_TRUE(other.startWith({7}));
    other.agent.playbackStopped(1007, 2);
    EXPECT_EQ(other.listener.calls(), (std::vector<std::string>{"started", "failed 1"}));
    EXPECT_EQ(other.agent.hooks().back(), "abort 1");
}

// Frames: video only from the first key frame and only when flagged; progress that only grows; a preview
// of each written key frame; text-in and data to their hooks.
TEST_F(BackupAgentStates, FramesReachTheWriterFromTheFirstKeyFrame) {
    record();
    video(1, 1, 0);         // before any key frame
    video(2, 0, 10, false); // not accepted
    video(3, 0, 10);
    video(4, 1, 20);
    video(5, 2, 15);
    video(6, 0, 50);
    const std::vector<uint8_t> data(8, 0);
    FrameSpec spec;
    spec.type = DataMedia;
    spec.payload = data;
    OwnedFrame record = makeFrame(spec);
    client.frameReceived(record.frame, true, MediaPosition(1, 9, 0));
    client.stopped(3);
    int32_t result = -1;
    ASSERT_TRUE(listener.waitForEnd(result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(agent.hooks(), (std::vector<std::string>{"prepare 4242", "video 3", "video 4", "video 5",
                                                       "video 6", "data", "finish"}));
    // 10 s, 20 s and 50 s of 99 s: 10, 20 and 50 percent; 15 s reports nothing.
    EXPECT_EQ(listener.progress(), (std::vector<int32_t>{10, 20, 50}));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"started", "preview", "preview", "succeeded"}));
    EXPECT_EQ(client.listener(), &control);
    EXPECT_TRUE(fileExists(target));
}

struct StopRow {
    const char* name;
    int32_t writeResult; // the writer's answer to a frame (no frame when -1)
    bool cancel;
    bool networkFail;
    uint32_t stop;
    std::vector<std::string> reports;
    const char* lastHook;
    bool kept;
};

// How a backup in Recording, Cancelling, TargetFull or WriteFailed ends on the playback's stop.
TEST_F(BackupAgentStates, TheStopNoticeDecidesHowTheBackupEnds) {
    const StopRow rows[] = {
        {"end of request", 0, false, false, 10, {"started", "succeeded"}, "finish", true},
        {"user request", 0, false, false, 1, {"started", "succeeded"}, "finish", true},
        {"user request with the network-fail option",
         0,
         false,
         true,
         1,
         {"started", "failed 7"},
         "finish",
         true},
        {"overwritten", 0, false, false, 5, {"started", "failed 3"}, "finish", true},
        {"read failure", 0, false, false, 6, {"started", "failed 1"}, "abort 1", false},
        {"nothing written", -1, false, false, 10, {"started", "failed 1"}, "abort 1", false},
        {"cancelled", 0, true, false, 1, {"started", "failed 5"}, "finish", true},
        {"cancelled before a frame", -1, true, false, 1, {"started", "failed 5"}, "abort 5", false},
        {"target full", 2, false, false, 1, {"started", "failed 2"}, "abort 2", false},
        {"write error", 4, false, false, 1, {"started", "failed 4"}, "abort 4", false},
        {"network disconnected", 6, false, false, 1, {"started", "failed 6"}, "abort 6", false},
    };
    for (const StopRow& row : rows) {
        RowBackup backup(control, target);
        backup.client.networkFail = row.networkFail;
        ScriptedAgent& rowAgent = backup.agent;
        RecordingBackupListener& rowListener = backup.listener;
        BackupClient& rowClient = backup.client;
        ASSERT_TRUE(backup.startWith({7}));
        rowAgent.playbackStopped(1007, 4);
        if (row.writeResult >= 0) {
            rowAgent.writeResult = row.writeResult;
            backup.writeVideo();
        }
        if (row.cancel) {
            rowAgent.cancel();
            EXPECT_EQ(rowAgent.state(), BackupAgent::Cancelling) << row.name;
        }
        if (row.writeResult == 2 || row.writeResult == 4) {
            // The writer's answer asked the client to stop.
            EXPECT_TRUE(lastSent(rowClient, "pause 0")) << row.name;
        }
        if (rowAgent.state() != BackupAgent::Idle) {
            EXPECT_TRUE(rowListener.calls().size() == 1) << row.name;
            rowAgent.playbackStopped(1007, row.stop);
        }
        EXPECT_EQ(rowListener.calls(), row.reports) << row.name;
        EXPECT_EQ(rowAgent.hooks().back(), row.lastHook) << row.name;
        EXPECT_EQ(fileExists(target), row.kept) << row.name;
        EXPECT_EQ(rowAgent.state(), BackupAgent::Idle) << row.name;
        EXPECT_EQ(rowClient.listener(), &control) << row.name;
        // A late frame reaches an idle agent and is dropped.
        const size_t hooks = rowAgent.hooks().size();
        backup.writeVideo();
        rowAgent.playbackStopped(1007, 10);
        EXPECT_EQ(rowAgent.hooks().size(), hooks) << row.name;
        EXPECT_EQ(rowListener.calls(), row.reports) << row.name;
    }
}

// A writer that cannot close its output turns a would-be success or kept output into a write failure.
TEST_F(BackupAgentStates, AFailingFinishIsAWriteFailureAndTheOutputGoes) {
    for (const uint32_t stop : {10u, 5u}) {
        RowBackup backup(control, target);
        backup.agent.finishResult = false;
        ASSERT_TRUE(backup.startWith({7}));
        backup.agent.playbackStopped(1007, 4);
        backup.writeVideo();
        backup.agent.playbackStopped(1007, stop);
        EXPECT_EQ(backup.listener.calls(), (std::vector<std::string>{"started", "failed 4"})) << stop;
        EXPECT_EQ(backup.agent.hooks().back(), "abort 4") << stop;
        EXPECT_FALSE(fileExists(target)) << stop;
    }
}

TEST_F(BackupAgentStates, TextInThatDoesNotFitStopsAsTargetFull) {
    record();
    agent.textInResult = 1;
    agent.playbackTextIn(1007, TextInFrame());
    EXPECT_EQ(agent.state(), BackupAgent::TargetFull);
    EXPECT_TRUE(lastSent(client, "pause 0"));
}

// Holds the call that tells a failure until the agent is going away.
class GatedEndListener : public RecordingBackupListener {
public:
    void backupFailed(int32_t reason) override {
        RecordingBackupListener::backupFailed(reason);
        told.count_down();
        goingAway.wait();
    }
    std::latch told{1};
    std::latch goingAway{1};
};

class LetGoAgent : public ScriptedAgent {
public:
    explicit LetGoAgent(std::latch& goingAway) : _goingAway(goingAway) {}
    ~LetGoAgent() override { _goingAway.count_down(); }

private:
    std::latch& _goingAway;
};

// The host lets the agent go as soon as it hears the end, while the dispatcher's call that told it has yet
// to return.
TEST_F(BackupAgentStates, AnAgentLetGoAtItsEndOutlivesTheCallThatToldIt) {
    GatedEndListener gated;
    auto letGo = std::make_unique<LetGoAgent>(gated.goingAway);
    ASSERT_TRUE(letGo->start(target, kInterval, &gated, &client, BitMask32(0x5), true, false, ""));
    letGo->playbackSectionList(1007, BitMask32(0x5), kInterval, {7});
    client.stopped(5); // no step to the section: no data
    gated.told.wait();
    letGo.reset();
    EXPECT_EQ(gated.calls(), (std::vector<std::string>{"started", "failed 1"}));
    EXPECT_EQ(client.listener(), &control);
}

TEST(BackupTarget, CompanionAndSplitNamesMatchTheExtensionWithoutRegardToCase) {
    using namespace backuptarget;
    EXPECT_EQ(companionPath("/b/X.AVI", "srt"), "/b/X.srt");
    EXPECT_EQ(companionPath("/b/x.avi", "smi"), "/b/x.smi");
    EXPECT_EQ(companionPath("/b/avi.mp4", "srt"), "/b/avi.mp4.srt");
    EXPECT_EQ(splitPath("/avi/Night.Avi", 1), "/avi/Night_01.Avi");
    EXPECT_EQ(splitPath("/b/clip", 12), "/b/clip_12");
    EXPECT_EQ(numberedPath("/b/day.strg", ".strg", 3), "/b/day_03.strg");
    EXPECT_EQ(numberedPath("/b/Day.EXE", ".exe", 10), "/b/Day_10.EXE");
    EXPECT_EQ(numberedPath("/b.exe/day", ".exe", 1), "");
    EXPECT_EQ(numberedPath("/b/day.strg.bak", ".strg", 1), "");
    EXPECT_EQ(fileSizeLimitOf(0x4D44), 1ull << 32);
    EXPECT_EQ(fileSizeLimitOf(0xEF53), ~0ull);
    EXPECT_EQ(fileSizeLimitOf(0x01021994), ~0ull);
    EXPECT_EQ(fileSizeLimitOf(0x6969), 1ull << 31); // NFS
}
} // namespace

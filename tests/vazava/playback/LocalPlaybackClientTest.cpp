#include "vazava/playback/LocalPlaybackClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocalPlaybackFixture.h"
#include "protocol/playback/PlaybackMessages.h"
#include "support/DiskImage.h"
#include "support/LoopDevice.h"
#include "support/RecordedBackup.h"
#include "support/recorder/TestStreams.h"
#include "support/TempDir.h"
#include "vazava/storage/DiskStorage.h"

using platform::ui::LRESULT;

namespace {

const char* const OtherRepository = "11111111-2222-3333-4444-555555555555";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string descriptor(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files) {
        list += (list.empty() ? "\"" : ",\"") + file + "\"";
    }
    return std::string("{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"") + Repository +
           "\",\"LastRecordingSectionID\":3,\"StorageFiles\":[" + list + "]}";
}

} // namespace

TEST_F(LocalPlaybackClientTest, AFilePlaysByteExactWithItsSplitPayloadsJoined) {
    Recording recording;
    // Two frames and the head of a third fit a page: every third payload continues on the next page.
    recording.length = 30000;
    recording.info = {{"VideoInNum", "4"}, {"SensorNum", "8"}};
    const auto video = recordFile(dir.file("backup.strg"), recording).at(1);
    const std::string stored = bytesOf(dir.file("backup.strg"));
    ready(dir.file("backup.strg"));
    EXPECT_EQ(client->maxMediaSize(), 65536u - 192u);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SYSTEM_INFO));
    const RemoteSystemInfo& info = window.systems.back();
    EXPECT_EQ(std::vector<int>({info.cameraCount(), info.audioCount(), info.thirdCount(), info.sensorCount(),
                                info.alarmCount()}),
              std::vector<int>({4, 16, 1, 8, 16}));
    EXPECT_TRUE(window.asked.empty());

    // The jump's key frame comes again as the head of its group when play goes on.
    const auto played = playAll(timeOf(1, 0), 1, video.size() + 1);
    ASSERT_EQ(played.size(), video.size() + 1);
    EXPECT_EQ(played[0], video[0]);
    EXPECT_TRUE(std::equal(video.begin(), video.end(), played.begin() + 1));

    // Nothing open: searches post nothing.
    const size_t closed = window.count(WM_PLAYBACK_SESSION_CLOSED);
    client->disconnect();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_CLOSED, closed + 1));
    EXPECT_EQ(window.last(WM_PLAYBACK_SESSION_CLOSED)->lParam, LocalPlaybackClient::kRequestedCloseReason);
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->maxMediaSize(), 0u);
    // Playing wrote nothing to the file.
    EXPECT_TRUE(bytesOf(dir.file("backup.strg")) == stored);
    const size_t calendars = window.dateSets.size();
    client->requestRecordingCalendar();
    platform::ui::pumpMessages();
    EXPECT_EQ(window.dateSets.size(), calendars);
}

TEST_F(LocalPlaybackClientTest, ABackupWrittenThroughTheRecorderPlaysEveryVideoFrameByteExactInOrder) {
    const std::string path = dir.file("backup.strg");
    const std::vector<BackupFrame> fed = writeRecordedBackup(path, {{"VideoInNum", "1"}});
    std::vector<BackupFrame> video;
    std::copy_if(fed.begin(), fed.end(), std::back_inserter(video),
                 [](const BackupFrame& frame) { return frame.type == 0; });
    const std::string stored = bytesOf(path);
    ready(path);

    // The jump's key frame first, then every frame from the head of its group on.
    playAll(DateTime(2024, 9, 1, 23, 59, 50, 0), 1, video.size() + 1);
    const std::vector<ListenerCall> calls = listener.callsOf(ListenerCall::VIDEO);
    ASSERT_EQ(calls.size(), video.size() + 1);
    EXPECT_EQ(calls[0].mediaId, video[0].mediaID);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_EQ(calls[i + 1].mediaId, video[i].mediaID) << i;
        EXPECT_TRUE(calls[i + 1].payload == video[i].bytes) << i;
        stream.insert(stream.end(), calls[i + 1].payload.begin(), calls[i + 1].payload.end());
    }
    EXPECT_EQ(decodedVideoFrames(stream), BackupRepeats * teststreams::kVideoFrames);
    client->disconnect();
    EXPECT_TRUE(bytesOf(path) == stored) << "playing wrote to the backup";
}

TEST_F(LocalPlaybackClientTest, TheStorageOfABackupStartsAtTheGivenOffset) {
    const std::string inner = dir.file("inner.strg");
    const auto video = recordFile(inner, Recording()).at(1);
    // A loader's 4 KiB in front of the storage, as a self-playing backup has.
    const std::string wrapped = dir.file("backup.bin");
    {
        std::ifstream in(inner, std::ios::binary);
        std::ofstream out(wrapped, std::ios::binary);
        out << std::string(4096, 'L') << in.rdbuf();
    }
    EXPECT_EQ(client->connect(wrapped.c_str(), 0, "", "", 0, 0), -1);
    EXPECT_EQ(client->connect(wrapped.c_str(), 0, "", "", 0, 0, 4096), 0);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_OPENED));
    client->requestStorageChange("");
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED));
    EXPECT_EQ(playAll(timeOf(1, 0), 1, video.size() + 1).size(), video.size() + 1);
}

TEST_F(LocalPlaybackClientTest, ABatchWhoseLastFrameLiesAfterTheIntervalStopsBeforeIt) {
    const auto video = recordFile(dir.file("backup.strg"), Recording()).at(1);
    ready(dir.file("backup.strg"));
    jumpAndShow(timeOf(1, 0), 1);
    EXPECT_EQ(runToStop(playForward(Interval(timeOf(1, 0), timeOf(1, 1)))), LocalPlaybackClient::StopPaused);
    // The jump's frame, then the first two seconds (the first group's key frame again at its head).
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 7, Patience));
    for (const ListenerCall& call : listener.callsOf(ListenerCall::VIDEO)) {
        EXPECT_FALSE(timeOf(1, 1) < call.time);
    }
    EXPECT_EQ(listener.count(ListenerCall::VIDEO), 7u);
}

TEST_F(LocalPlaybackClientTest, APauseNeverWaitsForAFrameStuckInAFullQueue) {
    recordFile(dir.file("backup.strg"), Recording());
    ready(dir.file("backup.strg"));
    jumpAndShow(timeOf(1, 0), 1);
    listener.holdVideo(true);
    const size_t stops = listener.count(ListenerCall::STOPPED);
    client->requestPlay(playForward());
    // One frame held in the listener, the next one waiting for room in the channel's queue.
    ASSERT_TRUE(pumpUntil([&] { return listener.heldCalls() == 1; }, Patience));
    // The stop only marks the request; a wait for the player would last its 10 s time-out.
    auto stop = std::async(std::launch::async, [&] { client->stop(); });
    EXPECT_EQ(stop.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    listener.holdVideo(false);
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, stops + 1, Patience));
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[stops].value, LocalPlaybackClient::StopPaused);
    EXPECT_STREQ(client->stateMachine().current().name(), "STOPPED");
}

TEST_F(LocalPlaybackClientTest, APayloadLongerThanTheJoinBufferEndsTheBatchAsUnreadable) {
    Recording recording;
    recording.pageSize = 2 << 20;
    // The group's second frame crosses into the next page and is larger than the 1 MiB join buffer.
    recording.length = 3 << 19;
    recording.seconds = 1;
    recordFile(dir.file("backup.strg"), recording);
    ready(dir.file("backup.strg"));
    // The key frame is larger than a channel queue holds: only the stops are awaited.
    ASSERT_EQ(runToStop(jumpTo(timeOf(1, 0), 1)), LocalPlaybackClient::StopJumpFinished);
    EXPECT_EQ(runToStop(playForward()), LocalPlaybackClient::StopUnreadable);
}

TEST_F(LocalPlaybackClientTest, AProtectedStorageOpensOnlyWhenTheWindowAcceptsItsPassword) {
    Recording recording;
    recording.info = {{"Password", "gdyb21LQTcIANtvYMT7QVQ=="}};
    recordFile(dir.file("backup.strg"), recording);
    struct Case {
        LRESULT answer;
        int32_t result;
    };
    for (const Case& c : {Case{2, -1}, Case{0, -1}, Case{1, 0}}) {
        SCOPED_TRACE(c.answer);
        window.answer = c.answer;
        window.asked.clear();
        const size_t opened = window.count(WM_PLAYBACK_SESSION_OPENED);
        EXPECT_EQ(client->connect(dir.file("backup.strg").c_str(), 0, "", "", 0, 0), c.result);
        EXPECT_EQ(window.asked, std::vector<std::string>{"gdyb21LQTcIANtvYMT7QVQ=="});
        EXPECT_EQ(client->isConnected(), c.result == 0);
        platform::ui::pumpMessages();
        EXPECT_EQ(window.count(WM_PLAYBACK_SESSION_OPENED), opened + (c.result == 0 ? 1 : 0));
    }
}

TEST_F(LocalPlaybackClientTest, ADescriptorPlaysAcrossItsStoragesSectionBySection) {
    Recording a;
    a.sections = {1, 3};
    Recording b;
    b.sections = {2};
    Recording other;
    other.sections = {4};
    other.repository = OtherRepository;
    auto video = recordFile(dir.file("a.strg"), a);
    video.merge(recordFile(dir.file("b.strg"), b));
    recordFile(dir.file("other.strg"), other);
    writeText(dir.file("group.strgx"),
              descriptor({"a.strg", "missing.strg", "other.strg", "b.strg", "./a.strg"}));
    ready(dir.file("group.strgx"));
    std::vector<std::vector<uint8_t>> expected;
    for (uint32_t section : {1, 2, 3}) {
        expected.insert(expected.end(), video.at(section).begin(), video.at(section).end());
    }
    const auto played = playAll(timeOf(1, 0), 1, expected.size() + 1);
    ASSERT_EQ(played.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin() + 1));
    client->disconnect();

    // Storages of which none opens make no source; the descriptor opens again afterwards.
    writeText(dir.file("none.strgx"), descriptor({"missing.strg", "other.strg"}));
    EXPECT_EQ(client->connect(dir.file("none.strgx").c_str(), 0, "", "", 0, 0), -1);
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->connect(dir.file("group.strgx").c_str(), 0, "", "", 0, 0), 0);
}

TEST_F(LocalPlaybackClientTest, ConnectingAgainLeavesTheOpenSourceForTheNewOne) {
    Recording first;
    first.seconds = 30;
    recordFile(dir.file("first.strg"), first);
    Recording second;
    second.sections = {2};
    const auto video = recordFile(dir.file("second.strg"), second).at(2);
    ready(dir.file("first.strg"));
    jumpAndShow(timeOf(1, 0), 1);
    // The first file still plays, its frames held in the listener, when the second one is opened.
    listener.holdVideo(true);
    client->requestPlay(playForward());
    ASSERT_TRUE(pumpUntil([&] { return listener.heldCalls() == 1; }, Patience));
    auto released = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        listener.holdVideo(false);
    });
    const size_t stops = listener.count(ListenerCall::STOPPED);
    ready(dir.file("second.strg"));
    released.wait();
    // The first file's request ended before the second file opened.
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, stops + 1, Patience));
    // A frame of the first file that left its queue before the stop may still come; it is let in first.
    for (size_t seen = SIZE_MAX; listener.count(ListenerCall::VIDEO) != seen;) {
        seen = listener.count(ListenerCall::VIDEO);
        pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    listener.clear();
    const auto played = playAll(timeOf(2, 0), 2, video.size() + 1);
    ASSERT_EQ(played.size(), video.size() + 1);
    EXPECT_TRUE(std::equal(video.begin(), video.end(), played.begin() + 1));
}

TEST_F(LocalPlaybackClientTest, ARecorderDiskPlaysFromItsWholeDrive) {
    DiskImage image(32, 65536);
    std::vector<std::vector<uint8_t>> video;
    {
        DiskStorage storage(image.path().c_str());
        // A blank disk holds no storage yet: the open gives the handles to format through.
        storage.open(image.path().c_str(), true);
        video = record(storage, Recording()).at(1);
        ASSERT_TRUE(storage.close(true));
    }
    DiskImage blank(32, 65536);
    LoopDevice device(image.path());
    LoopDevice blankDevice(blank.path());
    if (device.path().empty() || blankDevice.path().empty()) {
        GTEST_SKIP() << "loop devices are refused here";
    }
    const std::vector<uint8_t> before =
        image.bytes(0, static_cast<uint32_t>(image.areaOffset() + image.areaBytes()));
    // A drive without a storage opens nothing; the image file itself is no drive.
    EXPECT_EQ(client->connect(blankDevice.path().c_str(), 0, "", "", 0, 0), -1);
    EXPECT_EQ(client->connect(image.path().c_str(), 0, "", "", 0, 0), -1);
    ready(device.path());
    const auto played = playAll(timeOf(1, 0), 1, video.size() + 1);
    ASSERT_EQ(played.size(), video.size() + 1);
    EXPECT_TRUE(std::equal(video.begin(), video.end(), played.begin() + 1));
    client->disconnect();
    // Playback wrote nothing to the disk.
    EXPECT_EQ(image.bytes(0, static_cast<uint32_t>(before.size())), before);
}

TEST(LocalPlaybackStopCodeTest, PlayerReasonsBecomeTheMachinesStopCodes) {
    struct Case {
        uint32_t kind;
        int32_t reason;
        uint32_t code;
    };
    const Case cases[] = {
        {PlaybackMessage::Play, IPlayerListener::Stopped, 1},
        {PlaybackMessage::Play, IPlayerListener::Finished, 10},
        {PlaybackMessage::JumpToTime, IPlayerListener::Finished, 4},
        {PlaybackMessage::Play, IPlayerListener::NothingToDo, 2},
        {PlaybackMessage::Play, IPlayerListener::Overwritten, 5},
        {PlaybackMessage::Play, IPlayerListener::ReadError, 0},
        {PlaybackMessage::Step, IPlayerListener::StoppedByPlayer, 10},
        {PlaybackMessage::JumpToTime, IPlayerListener::StoppedByPlayer, 4},
        {PlaybackMessage::Play, IPlayerListener::StorageError, 0},
        {PlaybackMessage::Play, 99, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalPlaybackClient::stopCodeOf(c.kind, c.reason), c.code) << c.kind << " " << c.reason;
    }
}

/*
 * Builds recordings whose times and texts follow from section and second alone, and drives a
 * client through them for the playback tests. recordFile creates a file and hands the opened
 * storage to record, which formats it, writes the frames and returns the video payloads to compare
 * with. On the playing side ready has to come first, then a jump, then play; playAll chains the
 * last two. runToStop and jumpAndShow count the listener's calls before a request goes out, so
 * calls from earlier requests cannot satisfy their waits.
 */
#include "LocalPlaybackFixture.h"

#include <fstream>

#include "protocol/playback/PlaybackMessages.h"
#include "support/RecordingWriter.h"
#include "vazava/DataElement.h"
#include "vazava/EventElement.h"
#include "vazava/RecordingTable.h"
#include "vazava/TextInElement.h"
#include "vazava/storage/FileStorage.h"

const char* const Repository = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const DateTime Base(2024, 5, 1, 8, 0, 0, 0);

namespace {

// Needs the key frame to be written already, because the event stores its position and media ID;
// the jump tests find the frame again through these two.
void recordExtras(Storage& storage, uint32_t section, uint32_t second, const PagePosition& keyFrame,
                  uint64_t keyFrameID) {
    const DateTime time = timeOf(section, second);
    TextInElement text;
    text.setDateTime(time);
    text.setChannelMask(BitMask32(1));
    text.setStreamID(section * 10 + second);
    text.setText(textInOf(section, second).c_str());
    // The inner call stores the record first, and the timeline entry then takes the position it
    // returned. A position number of 0 counts as a failed write.
    EXPECT_NE(storage.writeTimeline(text, storage.writeTextIn(text), false).number(), 0u);

    DataElement data;
    data.setDateTime(time);
    data.setChannelMask(BitMask32(1));
    data.setStreamID(section * 10 + second);
    // The value is 1 in second 0, so the byte differs from zero filling. dataPayload in the
    // searches test rebuilds these fields byte by byte, so both must change together.
    data.setVehicleState(static_cast<uint8_t>(second + 1));
    data.setGSensor(-1, 2, static_cast<int8_t>(second));
    data.setDataWord(0x12345600u + second);
    data.setText(dataTextOf(section, second).c_str());
    EXPECT_NE(storage.writeTimeline(data, storage.writeData(data), false).number(), 0u);

    // Motion on even seconds, a sensor on odd ones.
    EventElement event;
    event.setType(second % 2 == 0 ? 2 : 3);
    event.setChannel(BitMask32(1));
    event.setDateTime(time);
    event.setTimelinePosition(keyFrame);
    event.setMediaID(keyFrameID);
    storage.writeEvent(event, true);
}

} // namespace

// Sections count from 1, as section - 1 is unsigned and would wrap for 0. Section 2, second 1
// gives 86400 + 1 seconds after Base: 2 May 2024, 08:00:01.
DateTime timeOf(uint32_t section, uint32_t second) {
    return Base.addSeconds(int64_t{86400} * (section - 1) + second);
}

std::string textInOf(uint32_t section, uint32_t second) {
    return "TOTAL " + std::to_string(section) + "." + std::to_string(second);
}

std::string dataTextOf(uint32_t section, uint32_t second) {
    return "GPS " + std::to_string(section) + "." + std::to_string(second);
}

// The storage must be open already, and formatting comes before anything is written. With the
// defaults, one section of 3 seconds yields 9 video payloads; the audio frames are written but not
// returned.
VideoBySection record(Storage& storage, const Recording& recording) {
    StorageFormatParameter parameter;
    parameter.pageSize = recording.pageSize;
    parameter.recorderType = RecorderType::Backup;
    parameter.repositoryID = UniqueID(recording.repository);
    parameter.info = recording.info;
    storage.format(parameter);
    RecordingWriter writer(storage);
    VideoBySection video;
    for (uint32_t section : recording.sections) {
        storage.beginSection(section);
        for (uint32_t s = 0; s < recording.seconds; ++s) {
            Frame frame;
            frame.time = timeOf(section, s);
            frame.stream = section * 10 + s;
            frame.length = recording.length;
            PagePosition keyFrame;
            uint64_t keyFrameID = 0;
            for (uint16_t i = 0; i < 3; ++i) {
                frame.sequence = i;
                const PagePosition at = writer.write(frame);
                EXPECT_NE(at.number(), 0u);
                // The last stored entry is taken as the frame just written, so its payload and ID
                // must be read before the next write.
                video[section].push_back(writer.stored().rbegin()->second.payload);
                if (i == 0) {
                    keyFrame = at;
                    keyFrameID = writer.stored().rbegin()->first;
                }
            }
            // The copy keeps the time and stream of the video group; only type, sequence and
            // length change.
            Frame audio = frame;
            audio.type = 1;
            audio.sequence = static_cast<uint16_t>(s + 1);
            audio.length = 40;
            writer.write(audio);
            if (recording.extras) {
                recordExtras(storage, section, s, keyFrame, keyFrameID);
            }
        }
        storage.recordingTable().closeSection();
    }
    return video;
}

VideoBySection recordFile(const std::string& path, const Recording& recording) {
    // Creates the file, or empties an existing one, before the storage opens it.
    std::ofstream(path, std::ios::binary).flush();
    FileStorage storage;
    // Room for 64 pages behind 4096 bytes: with 65536-byte pages that is 4198400 bytes. The 64-bit
    // factor keeps the product from overflowing 32 bits with large pages.
    storage.setStorageSize(4096 + uint64_t{64} * recording.pageSize, recording.pageSize);
    // A new file holds no storage yet: the open gives the handles to format through.
    storage.open(path.c_str(), true);
    VideoBySection video = record(storage, recording);
    EXPECT_TRUE(storage.close(true));
    return video;
}

platform::ui::LRESULT PasswordWindow::windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                                 platform::ui::LPARAM lParam) {
    if (message == WM_BACKUP_PASSWORD) {
        // The text is copied with the length from lParam, so it stays readable after the message
        // returns. The answer goes back as the message's result and decides whether the storage
        // opens.
        asked.emplace_back(reinterpret_cast<const char*>(wParam), static_cast<size_t>(lParam));
        return answer;
    }
    return MessageWindow::windowProc(message, wParam, lParam);
}

PlayRequest jumpTo(const DateTime& time, uint32_t section) {
    return PlayRequest(PlayRequest::JUMP, Interval(time, time), BitMask32(1), PlayRequest::FORWARD, section,
                       0);
}

// The section stays 1 even when the jump before went to section 2: play goes on from where the
// jump landed.
PlayRequest playForward(const Interval& interval) {
    return PlayRequest(PlayRequest::PLAY, interval, BitMask32(1), PlayRequest::FORWARD, 1, 0);
}

std::vector<std::vector<uint8_t>> payloads(const std::vector<ListenerCall>& calls) {
    std::vector<std::vector<uint8_t>> out;
    for (const ListenerCall& call : calls) {
        out.push_back(call.payload);
    }
    return out;
}

void LocalPlaybackClientTest::SetUp() {
    client = std::make_unique<LocalPlaybackClient>();
    client->start(window.handle(), &listener);
}

// A failed ASSERT leaves only this helper, not the calling test. The order is fixed: session
// opened, storage list received, storage chosen, and then the machine has to be in INIT.
void LocalPlaybackClientTest::ready(const std::string& path) {
    const size_t opened = window.count(WM_PLAYBACK_SESSION_OPENED);
    ASSERT_EQ(client->connect(path.c_str(), 0, "", "", 0, 0), 0);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_OPENED, opened + 1));
    const size_t lists = window.storageLists.size();
    client->requestStorageList();
    ASSERT_TRUE(pumpUntil([&] { return window.storageLists.size() > lists; }));
    ASSERT_EQ(window.storageLists.back().entries.size(), 1u);
    EXPECT_EQ(window.storageLists.back().entries[0].storageType, IdNamePair::RECORDING);
    EXPECT_STREQ(window.storageLists.back().entries[0].storageId, "");
    const size_t changes = window.count(WM_PLAYBACK_STORAGE_CHANGED);
    ASSERT_EQ(client->requestStorageChange(""), 0);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED, changes + 1));
    ASSERT_STREQ(client->stateMachine().current().name(), "INIT");
}

uint32_t LocalPlaybackClientTest::runToStop(const PlayRequest& request) {
    const size_t stops = listener.count(ListenerCall::STOPPED);
    client->requestPlay(request);
    EXPECT_TRUE(listener.waitFor(ListenerCall::STOPPED, stops + 1, Patience));
    const std::vector<ListenerCall> calls = listener.callsOf(ListenerCall::STOPPED);
    // Takes the first stop after the request, even if more have arrived since. After a time-out
    // there is none, and 0xFFFFFFFF makes the caller's comparison fail instead of reading past the
    // end.
    return calls.size() > stops ? calls[stops].value : 0xFFFFFFFFu;
}

void LocalPlaybackClientTest::jumpAndShow(const DateTime& time, uint32_t section) {
    const size_t shown = listener.count(ListenerCall::VIDEO);
    ASSERT_EQ(runToStop(jumpTo(time, section)), LocalPlaybackClient::StopJumpFinished);
    // The next request clears the queues: the jump's frame is on screen first.
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, shown + 1, Patience));
}

// The expected count covers all video calls the listener holds, including the jump's own frame: 9
// recorded frames need 10. Frames left from an earlier play would count too, so such a test clears
// the listener first.
std::vector<std::vector<uint8_t>> LocalPlaybackClientTest::playAll(const DateTime& first, uint32_t section,
                                                                   size_t expected) {
    jumpAndShow(first, section);
    EXPECT_EQ(runToStop(playForward()), LocalPlaybackClient::StopFinished);
    // The stop and the frames come through different queues.
    EXPECT_TRUE(listener.waitFor(ListenerCall::VIDEO, expected, Patience));
    return payloads(listener.callsOf(ListenerCall::VIDEO));
}

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlaybackFixtures.h"
#include "basekit/DateTime.h"
#include "protocol/playback/PlayRequest.h"
#include "support/TempDir.h"
#include "vazava/playback/LocalPlaybackClient.h"

class Storage;

extern const char* const Repository;
extern const DateTime Base;
constexpr auto Patience = std::chrono::seconds(30);

// What to record: per section, seconds of one group of three video frames and an audio frame. With
// extras each second also gets a text-in record, a data record and an event on its key frame.
struct Recording {
    std::vector<uint32_t> sections = {1};
    uint32_t seconds = 3;
    uint32_t length = 100;
    uint32_t pageSize = 65536;
    const char* repository = Repository;
    std::map<std::string, std::string> info;
    bool extras = false;
};

// Section s records on day s - 1 after Base.
DateTime timeOf(uint32_t section, uint32_t second);
// The text-in and data texts of a second.
std::string textInOf(uint32_t section, uint32_t second);
std::string dataTextOf(uint32_t section, uint32_t second);

using VideoBySection = std::map<uint32_t, std::vector<std::vector<uint8_t>>>;

// Formats the open storage and records into it; the video payloads by section, in order.
VideoBySection record(Storage& storage, const Recording& recording);
// The same into a new storage file.
VideoBySection recordFile(const std::string& path, const Recording& recording);

// The control's window with the answer of its password dialog.
class PasswordWindow : public MessageWindow {
public:
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    platform::ui::LRESULT answer = 1;
    std::vector<std::string> asked;
};

PlayRequest jumpTo(const DateTime& time, uint32_t section);
PlayRequest playForward(const Interval& interval = Interval(DateTime(), DateTime()));
std::vector<std::vector<uint8_t>> payloads(const std::vector<ListenerCall>& calls);

class LocalPlaybackClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { client.reset(); }

    // Connects and takes the one storage: the machine is then ready to play.
    void ready(const std::string& path);
    // Issues the request and waits for the stop it ends with; its code.
    uint32_t runToStop(const PlayRequest& request);
    // Jumps to the time and waits for the jump's frame.
    void jumpAndShow(const DateTime& time, uint32_t section);
    // Jumps to the first frame and plays everything from there; the video payloads that arrived.
    std::vector<std::vector<uint8_t>> playAll(const DateTime& first, uint32_t section, size_t expected);

    TempDir dir;
    PasswordWindow window;
    RecordingListener listener;
    std::unique_ptr<LocalPlaybackClient> client;
};

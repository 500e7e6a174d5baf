#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlaybackFixtures.h"
#include "protocol/playback/PlaybackMessages.h"
#include "protocol/playback/RemotePlaybackClient.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/recorder/PlaybackRecorder.h"

// A remote playback client on its own one-connection playback dispatcher, started on a test window and
// listener, against the playback recorder on loopback.
class RemotePlayback : public ::testing::Test {
protected:
    RemotePlayback() = default;
    // Against a recorder playing the test's own recording.
    explicit RemotePlayback(playbackrecording::Recording recording) : recorder(std::move(recording)) {}

    void SetUp() override {
        client = std::make_unique<RemotePlaybackClient>(dispatcher);
        client->start(window.handle(), &listener);
    }
    void TearDown() override { client.reset(); }

    // Connects with the recorder's configuration and waits for the login.
    void login(const RecorderConfig& config = RecorderConfig()) {
        recorder.simulator().setConfig(config);
        const size_t before = window.count(WM_PLAYBACK_SESSION_OPENED);
        handle = client->connect("127.0.0.1", recorder.port(), "admin", "1234", 0, 0);
        ASSERT_NE(handle, -1);
        ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_OPENED, before + 1));
        recorderSide = recorder.simulator().connection(recorder.simulator().connectionCount() - 1);
        ASSERT_NE(recorderSide, nullptr);
    }

    // Logs in, asks the storage list and picks the first storage: the machine is then ready to play.
    void ready(const RecorderConfig& config = RecorderConfig()) {
        login(config);
        const size_t lists = window.storageLists.size();
        client->requestStorageList();
        ASSERT_TRUE(pumpUntil([&] { return window.storageLists.size() > lists; }));
        const size_t changes = window.count(WM_PLAYBACK_STORAGE_CHANGED);
        ASSERT_EQ(client->requestStorageChange(window.storageLists.back().entries.front().storageId), 0);
        ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED, changes + 1));
        ASSERT_STREQ(state(), "INIT");
    }

    const char* state() { return client->stateMachine().current().name(); }

    PlaybackRecorder recorder;
    SelectDispatcher dispatcher{1, "Playback Dispatcher", 1, 2};
    MessageWindow window;
    RecordingListener listener;
    std::unique_ptr<RemotePlaybackClient> client;
    int32_t handle = -1;
    RecorderConnection* recorderSide = nullptr;
};

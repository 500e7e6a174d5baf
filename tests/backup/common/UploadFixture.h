#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/setup/SetupClient.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SetupRecorder.h"

// A setup client logged in to the simulated recorder, whose window hands every send completion to the
// test's sender as the viewer control does.
class UploadFixture : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "Upl0ad-Secret";

    void SetUp() override;
    void TearDown() override;

    // Each call opens a new session and follows the recorder's next connection.
    void connect();
    std::vector<std::vector<uint8_t>> bodiesOf(uint16_t type);
    // Waits until the recorder holds count packets of the type, pumping the window meanwhile.
    bool waitForPackets(uint16_t type, size_t count);

    RecorderSimulator recorder;
    std::shared_ptr<setuprecorder::Behaviour> behaviour;
    SelectDispatcher dispatcher{64, "Setup Dispatcher", 1, 2};
    SetupWindow window;
    SetupClient client{dispatcher, window.handle()};
    RecorderConnection* connection = nullptr;
    size_t connections = 0;
};

uint32_t bigEndianWord(const std::vector<uint8_t>& body, size_t offset);
std::vector<uint8_t> patternedBytes(size_t size, uint32_t seed);

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/recorder/RecorderConnection.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/ZoneRecorder.h"

// A simulated recorder with zone answers, and a look at what it received.
struct ZoneRecorderFixture {
    ZoneRecorderFixture() { recorder.setPacketHandler(zonerecorder::handler(answers)); }

    // Bodies of the packets of the type that the index-th connection received, once count of them came.
    std::vector<std::vector<uint8_t>> bodies(uint16_t type, size_t count = 1, size_t index = 0) {
        std::vector<std::vector<uint8_t>> out;
        RecorderConnection* connection = recorder.connection(index);
        if (!connection || !connection->waitForPackets(type, count, std::chrono::seconds(10))) {
            return out;
        }
        for (const ReceivedPacket& packet : connection->received()) {
            if (packet.type == type) {
                out.push_back(packet.body);
            }
        }
        return out;
    }

    std::shared_ptr<zonerecorder::Answers> answers = std::make_shared<zonerecorder::Answers>();
    RecorderSimulator recorder;
};

// Waits in real time until the condition holds; false after the time.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

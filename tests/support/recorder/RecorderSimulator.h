#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "support/recorder/RecorderConfig.h"
#include "support/recorder/RecorderConnection.h"

// A simulated recorder listening on 127.0.0.1 (or another loopback address given, in host order) at a port
// the system picks (or the one given). Every accepted connection gets a RecorderConnection with the
// configuration in force when it was accepted. Every connection calls the packet handler in force:
// setPacketHandler waits for the calls of the old one to end, so its owner may go away afterwards.
// One made to listen later holds its port and refuses connections until listen(), so that a client that
// keeps trying meets it only once its handler is in place.
class RecorderSimulator {
public:
    enum class Start { Listening, Later };

    explicit RecorderSimulator(const RecorderConfig& config = RecorderConfig(), uint16_t port = 0,
                               uint32_t loopbackAddress = 0x7F000001, Start start = Start::Listening);
    RecorderSimulator(const RecorderSimulator&) = delete;
    RecorderSimulator& operator=(const RecorderSimulator&) = delete;
    ~RecorderSimulator();

    // Starts listening; nothing when it listens already.
    void listen();
    uint16_t port() const { return _port; }
    void setConfig(const RecorderConfig& config);
    void setPacketHandler(RecorderConnection::PacketHandler handler);

    // The index-th accepted connection (from 0), waiting for it in real time; null after the time.
    RecorderConnection* connection(size_t index, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    size_t connectionCount();

private:
    void acceptLoop();

    int _listener = -1;
    uint16_t _port = 0;
    std::mutex _mutex;
    std::condition_variable _accepted;
    RecorderConfig _config;
    struct HandlerSlot {
        std::shared_mutex mutex;
        RecorderConnection::PacketHandler handler;
    };
    std::shared_ptr<HandlerSlot> _handler = std::make_shared<HandlerSlot>();
    std::vector<std::unique_ptr<RecorderConnection>> _connections;
    std::thread _acceptor;
};

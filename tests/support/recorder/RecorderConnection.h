#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Packet.h"
#include "support/recorder/LoginVerifier.h"
#include "support/recorder/RecorderConfig.h"

// One packet as the simulator received it.
struct ReceivedPacket {
    uint16_t type = 0;
    std::vector<uint8_t> body;
};

// The recorder's side of one accepted connection. Its reader thread answers the hello, the login and the
// alive checks; the test may send further packets from its own thread.
class RecorderConnection {
public:
    // Packets after the login that are not common ones; later recorder kinds plug in here.
    using PacketHandler = std::function<void(RecorderConnection&, Packet&)>;

    RecorderConnection(int socket, const RecorderConfig& config, PacketHandler handler);
    RecorderConnection(const RecorderConnection&) = delete;
    RecorderConnection& operator=(const RecorderConnection&) = delete;
    ~RecorderConnection();

    // Sends a finished packet (Packet::end) in the given mode.
    void send(Packet& packet, SendMode mode = SendMode::WHOLE);
    void sendBytes(const void* data, size_t length);
    // COMMON_MESSAGE_ALIVE_CHECK: false asks, true answers.
    void sendAliveCheck(bool isReply);
    // Sends count packets of the type with bodies of bodySize bytes, back to back, on a thread of its own.
    void startStream(uint16_t type, int32_t bodySize, int64_t count);
    void waitStreamEnd();
    // Stops reading (the client's sends pile up in the socket until its queue is full), or reads on.
    void setReading(bool reading);
    // Closes the connection from the recorder's side.
    void close();
    // Drops the connection with a TCP reset, as a close with SO_LINGER 0 does (the descriptor stays
    // with the connection until it goes).
    void reset();

    // Waits (real time) until at least count packets of the type have arrived.
    bool waitForPackets(uint16_t type, size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the client has closed the connection.
    bool waitForPeerClose(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<ReceivedPacket> received();
    size_t receivedCount(uint16_t type);
    bool loggedIn() const { return _loggedIn; }
    bool peerClosed() const { return _peerClosed; }
    bool isClosed() const { return _closed; }
    LoginCheck lastLogin();

private:
    void readLoop();
    bool readExactly(void* data, size_t length);
    void handle(Packet& packet);
    void sendHello();
    void answerLogin(Packet& request);
    void record(Packet& packet);

    int _socket;
    RecorderConfig _config;
    PacketHandler _handler;
    std::mutex _sendMutex;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<ReceivedPacket> _received;
    LoginCheck _lastLogin;
    std::atomic<bool> _loggedIn{false};
    std::atomic<bool> _peerClosed{false};
    std::atomic<bool> _closed{false};
    bool _reading = true;
    bool _helloSent = false;
    std::thread _reader;
    std::thread _streamer;
};

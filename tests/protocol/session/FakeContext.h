/*
 * Stands in for the dispatcher's side of a session in tests. Calls of the session are recorded in
 * public fields, and the flags free and refuseSends let a test choose the answers. Nothing is sent
 * or completed here, so a test has to report completions to the session itself.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "basekit/socket/SocketAddress.h"
#include "protocol/session/SessionContext.h"

// A context without a socket: it keeps what the session queues and the requests it makes.
class FakeContext : public SessionContext {
public:
    struct Queued {
        std::vector<uint8_t> bytes;
        int32_t priority;
    };

    ConnectionState getState() const override { return ConnectionState::CONNECTED; }
    bool isFree() const override { return free; }
    bool connect(const SocketAddress&) override { return !free; }
    bool close(int32_t reason) override {
        // The reason is noted even when the context is free and the answer is false.
        closeReasons.push_back(reason);
        return !free;
    }
    bool send(const void* const* pieces, const int32_t* lengths, int32_t count, int32_t priority,
              int32_t) override {
        if (free || refuseSends) {
            return false;
        }
        // The pieces are joined into one copy, because the pointers are the caller's and may not
        // outlive the call.
        Queued packet{{}, priority};
        for (int32_t i = 0; i < count; ++i) {
            const auto* bytes = static_cast<const uint8_t*>(pieces[i]);
            packet.bytes.insert(packet.bytes.end(), bytes, bytes + lengths[i]);
        }
        queued.push_back(packet);
        return true;
    }
    using SessionContext::send;
    int32_t sendCapacity() const override { return 1048576; }
    SocketAddress getLocalAddress() override { return SocketAddress(); }
    SocketAddress getRemoteAddress() override { return SocketAddress(); }
    bool isIdleTimerArmed() override { return idleTimer; }
    void armIdleTimer(bool armed) override { idleTimer = armed; }
    // The locks are empty, so this context suits tests that stay on one thread.
    void lockSend() override {}
    void unlockSend() override {}

    bool free = false;
    bool refuseSends = false;
    bool idleTimer = true;
    std::vector<int32_t> closeReasons;
    std::vector<Queued> queued;
};

#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "TestFacade.h"
#include "basekit/socket/SocketAddress.h"
#include "platform/sys/TickClock.h"
#include "protocol/LoginCredentials.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/SelectDispatcher.h"

// A started dispatcher with a test facade and its client sessions, stopped at the end.
class ClientHarness {
public:
    explicit ClientHarness(int32_t sessions = 1, int32_t connections = 64)
        : dispatcher(connections, "Test Dispatcher", 1, 2) {
        for (int32_t i = 0; i < sessions; ++i) {
            _sessions.push_back(std::make_unique<ClientSession>(&facade));
        }
        dispatcher.start();
    }
    ~ClientHarness() { dispatcher.stop(); }

    ClientSession& session(int32_t index) { return *_sessions[static_cast<size_t>(index)]; }

    // Registers, attaches and connects the session to 127.0.0.1 at the port.
    bool connect(int32_t index, uint16_t port,
                 const LoginCredentials& account = LoginCredentials("admin", "1234", 0)) {
        return dispatcher.registerSession(session(index)) && attachAndConnect(index, port, account);
    }

    // As connect, once the dispatcher has a free channel: the worker frees a channel after the session has
    // learnt of its end, so a channel can still be taken just after the close was reported.
    bool connectWhenFree(int32_t index, uint16_t port) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!dispatcher.registerSession(session(index))) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return attachAndConnect(index, port, LoginCredentials("admin", "1234", 0));
    }

    SelectDispatcher dispatcher;
    TestFacade facade;

private:
    bool attachAndConnect(int32_t index, uint16_t port, const LoginCredentials& account) {
        session(index).attach(index);
        return session(index).connect(SocketAddress("127.0.0.1", port), account);
    }

    std::vector<std::unique_ptr<ClientSession>> _sessions;
};

// The tick clock moved on by a settable offset from the monotonic clock, for the time rules.
class OffsetClock {
public:
    OffsetClock() {
        platform::sys::setTickSource([this] { return monotonic() + _offset.load(); });
    }
    ~OffsetClock() { platform::sys::setTickSource({}); }
    void advance(uint32_t milliseconds) { _offset += milliseconds; }

private:
    static uint32_t monotonic() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                     static_cast<uint64_t>(now.tv_nsec) / 1000000u);
    }
    std::atomic<uint32_t> _offset{0};
};

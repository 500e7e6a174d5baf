#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/ISessionFacade.h"
#include "protocol/SyncOptionList.h"

// A facade that records what its sessions report, detaching a session when its end is reported.
class TestFacade : public ISessionFacade {
public:
    struct Closed {
        CommonSession* session;
        int32_t reason;
        std::string thread;
    };
    struct Dispatched {
        ClientSession* session;
        uint16_t type;
        std::vector<uint8_t> body;
    };

    TestFacade();

    void sessionConnected(ClientSession& session) override;
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    const SyncOptionList& syncOptions() override { return _options; }
    bool checkProfile(const IProfileList& profiles) override;
    bool checkProduct(const ProductInfo& product) override;
    bool checkOem(const RemoteOemInfo& oem) override;
    void optionsReceived(ClientSession& session, SyncOptionList& options) override;
    void loginSucceeded(ClientSession& session) override;
    void loginFailed(ClientSession& session) override;
    void sessionClosed(CommonSession& session, int32_t reason) override;
    void dispatchPacket(ClientSession& session, Packet& packet) override;
    void sessionSendCompleted(ClientSession& session) override;
    void unknownPacketReceived(int32_t handle, Packet& packet) override;
    void finReceived(int32_t handle, const FinOption& option) override;

    // Waits (real time) until the predicate holds over the facade's records.
    bool waitUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForLogin(size_t count = 1) {
        return waitUntil([&] { return loggedIn.size() >= count; });
    }
    bool waitForClose(size_t count = 1) {
        return waitUntil([&] { return closed.size() >= count; });
    }
    bool waitForPackets(size_t count) {
        return waitUntil([&] { return dispatched.size() >= count; });
    }
    // The close reasons reported for a session, in order.
    std::vector<int32_t> reasonsOf(CommonSession& session);

    // Set before connecting.
    bool acceptProfile = true;
    bool acceptProduct = true;
    bool acceptOem = true;
    // Keep a copy of each dispatched packet's body (off for the throughput runs).
    bool keepBodies = true;

    // Records; read them under mutex() or after a wait.
    std::mutex& mutex() { return _mutex; }
    std::vector<ClientSession*> connected;
    std::vector<ClientSession*> loggedIn;
    std::vector<ClientSession*> refused;
    std::vector<Closed> closed;
    std::vector<Dispatched> dispatched;
    std::vector<std::vector<int32_t>> optionCodes;
    std::vector<int32_t> loginStateAtOptions;
    std::vector<uint8_t> systemInfoCounts; // camera, audio, third, sensor, alarm counts of the last hello
    std::atomic<int32_t> sendsCompleted{0};
    std::atomic<int64_t> packetCount{0};
    std::atomic<int64_t> byteCount{0};

private:
    void changed();

    ClientPacketAnalyzer _analyzer;
    SyncOptionList _options{false};
    std::mutex _mutex;
    std::condition_variable _changed;
};

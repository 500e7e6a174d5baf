#pragma once

#include "CIMSPProtocol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The engine's one listener in tests: records what it is asked to send and answers each request
// on a receive thread of its own, feeding the reply's pieces through OnReceive.
class ScriptedPeer {
public:
    // The pieces to feed for one request text; no pieces leaves the request unanswered.
    using Script = std::function<std::vector<std::string>(const std::string& request)>;

    explicit ScriptedPeer(CIMSPProtocol& protocol);
    ~ScriptedPeer();

    void SetScript(Script script);
    // Event 1 resets the engine, as the transport's disconnect does.
    void ResetOnClose(bool reset) { resetOnClose_ = reset; }

    std::vector<std::string> Sent() const;
    int SentCount() const;
    int CloseCount() const { return closes_; }
    std::set<std::thread::id> KeepAliveSenders() const;
    // True when a request was sent while another was still in flight.
    bool Overlapped() const { return overlapped_; }

    // Waits until the predicate holds, at most the time-out.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Splits a text at the given positions.
    static std::vector<std::string> Split(const std::string& text, std::vector<size_t> cuts);
    static std::vector<std::string> Bytes(const std::string& text);

private:
    static void OnEvent(IClientProtocol* sender, int32_t event, void* data, void* context);
    void Serve();

    CIMSPProtocol& protocol_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Script script_;
    std::deque<std::string> pending_;
    std::vector<std::string> sent_;
    std::set<std::thread::id> keepAliveSenders_;
    std::atomic<int> closes_{0};
    std::atomic<bool> resetOnClose_{false};
    std::atomic<bool> overlapped_{false};
    bool inFlight_ = false;
    bool stopping_ = false;
    std::thread receiver_;
};

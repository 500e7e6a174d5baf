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
// on a receive thread of its own, feeding the reply's chunks through OnReceive.
class ScriptedPeer {
public:
    // The chunks to feed for one request text; no chunks leaves the request unanswered.
    using Script = std::function<std::vector<std::string>(const std::string& request)>;

    explicit ScriptedPeer(CIMSPProtocol& protocol);
    ~ScriptedPeer();

    void SetScript(Script script);
    // Event 1 resets the engine, as the transport's disconnect does.
    void ResetOnClose(bool reset) { _resetOnClose = reset; }

    std::vector<std::string> Sent() const;
    int SentCount() const;
    int CloseCount() const { return _closes; }
    std::set<std::thread::id> KeepAliveSenders() const;
    // True when a request was sent while another was still in flight.
    bool Overlapped() const { return _overlapped; }

    // Waits until the predicate holds, at most the time-out.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Splits a text at the given positions.
    static std::vector<std::string> Split(const std::string& text, std::vector<size_t> cuts);
    static std::vector<std::string> Bytes(const std::string& text);

private:
    static void OnEvent(IClientProtocol* sender, int32_t event, void* data, void* context);
    void Serve();

    CIMSPProtocol& _protocol;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    Script _script;
    std::deque<std::string> _pending;
    std::vector<std::string> _sent;
    std::set<std::thread::id> _keepAliveSenders;
    std::atomic<int> _closes{0};
    std::atomic<bool> _resetOnClose{false};
    std::atomic<bool> _overlapped{false};
    bool _inFlight = false;
    bool _stopping = false;
    std::thread _receiver;
};

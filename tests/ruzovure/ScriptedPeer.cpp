/*
 * Plays the far end of a connection for the protocol engine. A send event is recorded and queued
 * on the thread that raised it; the receive thread takes the requests in order, asks the script
 * for a reply and feeds its chunks to OnReceive. One mutex guards the script, the queue, the
 * records and the in-flight mark. It is released while the script or the engine runs, so that a
 * send event raised inside OnReceive can take it.
 */
#include "ScriptedPeer.h"

ScriptedPeer::ScriptedPeer(CIMSPProtocol& protocol) : _protocol(protocol) {
    _protocol.AddListener(&ScriptedPeer::OnEvent, this);
    _receiver = std::thread(&ScriptedPeer::Serve, this);
}

ScriptedPeer::~ScriptedPeer() {
    _protocol.RemoveListener(&ScriptedPeer::OnEvent, this);
    // A keep-alive thread may still be inside OnEvent with its copy of the listeners: the reset
    // ends that thread before the peer goes.
    _protocol.Reset();
    {
        // Set under the mutex, so that Serve cannot miss it between testing its condition and
        // going to sleep. Requests still queued are dropped.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _receiver.join();
}

void ScriptedPeer::SetScript(Script script) {
    std::lock_guard lock(_mutex);
    _script = std::move(script);
}

std::vector<std::string> ScriptedPeer::Sent() const {
    std::lock_guard lock(_mutex);
    return _sent;
}

int ScriptedPeer::SentCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_sent.size());
}

std::set<std::thread::id> ScriptedPeer::KeepAliveSenders() const {
    std::lock_guard lock(_mutex);
    return _keepAliveSenders;
}

// Runs the predicate on the caller's thread without the mutex, so it may call Sent or SentCount,
// which lock it.
bool ScriptedPeer::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The cuts are positions in the whole text, ascending and not past its end: "abcdef" cut at 2 and
// 5 gives "ab", "cde", "f".
std::vector<std::string> ScriptedPeer::Split(const std::string& text, std::vector<size_t> cuts) {
    std::vector<std::string> chunks;
    size_t start = 0;
    for (size_t cut : cuts) {
        chunks.push_back(text.substr(start, cut - start));
        start = cut;
    }
    chunks.push_back(text.substr(start));
    return chunks;
}

std::vector<std::string> ScriptedPeer::Bytes(const std::string& text) {
    std::vector<std::string> chunks;
    for (char c : text)
        chunks.emplace_back(1, c);
    return chunks;
}

void ScriptedPeer::OnEvent(IClientProtocol* sender, int32_t event, void* data, void* context) {
    auto* self = static_cast<ScriptedPeer*>(context);
    if (event == PROTOCOL_EVENT_CLOSE) {
        // Counted before the reset, so that Serve, perhaps in the middle of a reply, stops feeding
        // chunks.
        ++self->_closes;
        if (self->_resetOnClose)
            sender->Reset();
        return;
    }
    const auto* record = static_cast<const ProtocolSendData*>(data);
    std::string text(reinterpret_cast<const char*>(record->bytes), record->count);
    {
        std::lock_guard lock(self->_mutex);
        // The mark is still set when the request before has had no reply yet; the overlap then
        // stays recorded for good.
        if (self->_inFlight)
            self->_overlapped = true;
        self->_inFlight = true;
        if (text.find("KeepAlive") != std::string::npos ||
            text.find("Command: 0x00000001") != std::string::npos)
            self->_keepAliveSenders.insert(std::this_thread::get_id());
        self->_sent.push_back(text);
        self->_pending.push_back(std::move(text));
    }
    self->_changed.notify_all();
}

void ScriptedPeer::Serve() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_pending.empty(); });
        if (_stopping)
            return;
        const std::string request = std::move(_pending.front());
        _pending.pop_front();
        // Copied under the lock: SetScript may replace the script while the copy runs.
        const Script script = _script;
        lock.unlock();
        const std::vector<std::string> chunks = script ? script(request) : std::vector<std::string>{};
        if (!chunks.empty()) {
            {
                // Cleared before the first chunk, because the next request may be sent from within
                // OnReceive and would otherwise count as an overlap.
                std::lock_guard inner(_mutex);
                _inFlight = false;
            }
            // Bytes after a close belonged to the closed connection: they never arrive.
            const int closes = _closes;
            for (const std::string& chunk : chunks) {
                if (_closes != closes)
                    break;
                _protocol.OnReceive(reinterpret_cast<const uint8_t*>(chunk.data()),
                                    static_cast<uint32_t>(chunk.size()));
            }
        }
        lock.lock();
        // Only for an unanswered request; after a reply the mark may already belong to a newer
        // one.
        if (chunks.empty())
            _inFlight = false;
    }
}

#include "ScriptedPeer.h"

ScriptedPeer::ScriptedPeer(CIMSPProtocol& protocol) : protocol_(protocol)
{
    protocol_.AddListener(&ScriptedPeer::OnEvent, this);
    receiver_ = std::thread(&ScriptedPeer::Serve, this);
}

ScriptedPeer::~ScriptedPeer()
{
    protocol_.RemoveListener(&ScriptedPeer::OnEvent, this);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    receiver_.join();
}

void ScriptedPeer::SetScript(Script script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<std::string> ScriptedPeer::Sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

int ScriptedPeer::SentCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(sent_.size());
}

std::set<std::thread::id> ScriptedPeer::KeepAliveSenders() const
{
    std::lock_guard lock(mutex_);
    return keepAliveSenders_;
}

bool ScriptedPeer::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> ScriptedPeer::Split(const std::string& text, std::vector<size_t> cuts)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t cut : cuts) {
        pieces.push_back(text.substr(start, cut - start));
        start = cut;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> ScriptedPeer::Bytes(const std::string& text)
{
    std::vector<std::string> pieces;
    for (char c : text)
        pieces.emplace_back(1, c);
    return pieces;
}

void ScriptedPeer::OnEvent(IClientProtocol* sender, int32_t event, void* data, void* context)
{
    auto* self = static_cast<ScriptedPeer*>(context);
    if (event == PROTOCOL_EVENT_CLOSE) {
        ++self->closes_;
        if (self->resetOnClose_)
            sender->Reset();
        return;
    }
    const auto* record = static_cast<const ProtocolSendData*>(data);
    std::string text(reinterpret_cast<const char*>(record->bytes), record->count);
    {
        std::lock_guard lock(self->mutex_);
        if (self->inFlight_)
            self->overlapped_ = true;
        self->inFlight_ = true;
        if (text.find("KeepAlive") != std::string::npos || text.find("Command: 0x00000001") != std::string::npos)
            self->keepAliveSenders_.insert(std::this_thread::get_id());
        self->sent_.push_back(text);
        self->pending_.push_back(std::move(text));
    }
    self->changed_.notify_all();
}

void ScriptedPeer::Serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_)
            return;
        const std::string request = std::move(pending_.front());
        pending_.pop_front();
        const Script script = script_;
        lock.unlock();
        const std::vector<std::string> pieces = script ? script(request) : std::vector<std::string>{};
        if (!pieces.empty()) {
            {
                std::lock_guard inner(mutex_);
                inFlight_ = false;
            }
            for (const std::string& piece : pieces)
                protocol_.OnReceive(reinterpret_cast<const uint8_t*>(piece.data()),
                                    static_cast<uint32_t>(piece.size()));
        }
        lock.lock();
        if (pieces.empty())
            inFlight_ = false;
    }
}

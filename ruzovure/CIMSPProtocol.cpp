/*
 * Runs one IMSP exchange at a time: the request goes out through the listeners, then the calling
 * thread sleeps until OnReceive has assembled the response or the time limit passes. Login,
 * lookups, reports and preset moves go through Command, which decodes the answer. The request
 * mutex puts senders in line, while the receive mutex guards the response and its buffer. A
 * successful login starts a keep-alive worker; Reset and the destructor wake a waiting request
 * before they end that worker.
 */
#include "CIMSPProtocol.h"

#include "CIMSPCommand.h"
#include "CIMSPEventInfo.h"
#include "CIMSPIPDevice.h"
#include "CIMSPIPDevices.h"
#include "CIMSPLoginInfo.h"
#include "CIMSPPresetInfo.h"
#include "CIMSPServers.h"
#include "CIMSPTargetDevice.h"
#include "CXML.h"
#include "IMSPCodes.h"
#include "IMSPContent.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int32_t kStatusOk = 200;
constexpr size_t kInitialBufferCapacity = 8192;
constexpr auto kKeepAliveStopWait = std::chrono::milliseconds(5000);
// How often a keep-alive thread waiting for its turn to send looks whether it must stop.
constexpr auto kKeepAliveTurnPoll = std::chrono::milliseconds(5);
// The fewest bytes that can follow a content: a line feed and the closing empty line.
constexpr uint64_t kContentTrailerMinimum = 3;
// The bytes after a content on the wire: CR LF and the closing empty line.
constexpr uint64_t kContentTrailer = 4;

} // namespace

// One keep-alive thread with its stop signal. The mutex guards woken and finished; running is
// atomic because Reset and Exchange use it without that mutex. The thread must be joined before
// the worker is destroyed, since destroying a joinable std::thread ends the program.
struct CIMSPProtocol::KeepAliveWorker {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> running{true};
    bool woken = false;
    bool finished = false;
    std::thread thread;
};

CIMSPProtocol::CIMSPProtocol() {
    _buffer.reserve(kInitialBufferCapacity);
}

// Wakes a waiting request first, so that a keep-alive in flight need not use up its time limit.
// Workers that outlast the timed stop are joined without a limit, so none outlives the members it
// uses. Must not run on a keep-alive thread, which cannot join itself.
CIMSPProtocol::~CIMSPProtocol() {
    Signal();
    StopKeepAlive();
    std::vector<std::unique_ptr<KeepAliveWorker>> stopped;
    {
        std::lock_guard lock(_keepAliveMutex);
        stopped.swap(_stoppedKeepAlives);
    }
    for (auto& worker : stopped)
        worker->thread.join();
}

void CIMSPProtocol::AddListener(ProtocolListener callback, void* context) {
    std::lock_guard lock(_listenerMutex);
    const Listener listener(callback, context);
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void CIMSPProtocol::RemoveListener(ProtocolListener callback, void* context) {
    std::lock_guard lock(_listenerMutex);
    const auto found = std::find(_listeners.begin(), _listeners.end(), Listener(callback, context));
    if (found != _listeners.end())
        _listeners.erase(found);
}

// Calls a copy of the list outside the lock, so that a callback may add or remove listeners
// without a deadlock. A listener removed during the pass can still get that event.
void CIMSPProtocol::NotifyListeners(int32_t event, void* data) {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        listeners = _listeners;
    }
    for (const auto& [callback, context] : listeners) {
        try {
            callback(this, event, data, context);
        } catch (...) {
            // A failing listener does not keep the others from their event.
        }
    }
}

void CIMSPProtocol::Signal() {
    {
        std::lock_guard lock(_receiveMutex);
        _received = true;
    }
    _receiveSignal.notify_all();
}

void CIMSPProtocol::OnReceive(const uint8_t* bytes, uint32_t count) {
    {
        std::lock_guard lock(_receiveMutex);
        // The server sends nothing unasked: bytes after a finished or refused response are
        // dropped, and the next request starts a new response.
        if (_refused || _response.IsComplete())
            return;
        if (_buffer.capacity() < _buffer.size() + count)
            _buffer.reserve(_buffer.size() + count);
        _buffer.insert(_buffer.end(), bytes, bytes + count);

        const uint64_t offset = static_cast<uint32_t>(std::max(_response.GetContentOffset(), 0));
        const int32_t announced = _response.GetContentLength();
        // With an announced length of 100 and the content at offset 60, nothing is parsed until
        // 163 bytes are there, which spares a parse for each arriving piece.
        if (announced > 0 && _buffer.size() < offset + announced + kContentTrailerMinimum)
            return;

        // Once the content line was seen, the content is read again from its start as one
        // continuation line; before that the response is read again from its first line.
        const bool resume = announced > 0 && offset > 0;
        if (!resume)
            _response.Clear();
        const uint64_t start = resume ? offset : 0;
        const uint32_t used = _response.Parse(reinterpret_cast<const char*>(_buffer.data()) + start,
                                              static_cast<uint32_t>(_buffer.size() - start));
        const int32_t length = _response.GetContentLength();
        // Exactly 16777216 bytes still pass; one more is refused. The waiting request is then
        // woken and returns kNoAnswer without waiting out its limit.
        if (length > 0 && static_cast<uint32_t>(length) > kMaxContentLength) {
            // Refused like a response without a status; the rest of it is not read.
            _response.Clear();
            _buffer.clear();
            _refused = true;
        } else if (used > 0) {
            _buffer.clear();
        } else {
            // The partial content is dropped because the next parse reads it again from its start.
            // Offset 60 and length 100 need 164 bytes, which the initial 8192 already hold.
            _response.SetContent({});
            const uint64_t needed = static_cast<uint64_t>(std::max(_response.GetContentOffset(), 0)) +
                                    static_cast<uint64_t>(std::max(length, 0)) + kContentTrailer;
            if (length > 0 && _buffer.capacity() < needed)
                _buffer.reserve(needed);
            return;
        }
        _received = true;
    }
    _receiveSignal.notify_all();
}

// The running flag falls before the receive lock is taken: a keep-alive about to send either sees
// that in Exchange and gives up, or has already cleared _received and is woken when it is set
// here.
void CIMSPProtocol::Reset() {
    {
        std::lock_guard lock(_keepAliveMutex);
        if (_keepAlive)
            _keepAlive->running = false;
    }
    {
        std::lock_guard lock(_receiveMutex);
        _response.Clear();
        _buffer.clear();
        _refused = false;
        _received = true;
    }
    _receiveSignal.notify_all();
    StopKeepAlive();
}

int32_t CIMSPProtocol::Request(const std::string& text) {
    return Exchange(text, nullptr, nullptr);
}

// Holds the request mutex until the answer is in or given up, as there is a single response
// buffer. The mutex is recursive because the keep-alive thread already owns it when it calls this.
int32_t CIMSPProtocol::Exchange(const std::string& text, CIMSPCommandResponse* answer,
                                const std::atomic<bool>* wanted) {
    std::lock_guard request(_requestMutex);
    {
        std::lock_guard lock(_receiveMutex);
        // Read under this lock, so that a reset that stops the sender is never missed.
        if (wanted && !*wanted)
            return kNoAnswer;
        // Cleared before the send, because the response may arrive while the listeners are still
        // running; clearing later would lose it.
        _received = false;
        _refused = false;
        _response.Clear();
        _buffer.clear();
    }
    ProtocolSendData data{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                          0};
    NotifyListeners(PROTOCOL_EVENT_SEND, &data);

    int32_t status = 0;
    {
        std::unique_lock lock(_receiveMutex);
        const bool answered = _receiveSignal.wait_for(
            lock, std::chrono::milliseconds(_responseTimeLimit.load()), [this] { return _received; });
        if (answered && _response.IsComplete()) {
            status = _response.GetStatus();
            if (answer)
                *answer = _response;
        }
    }
    if (status != 0)
        return status;
    // A time-out, a reset and a refused content all end here with status 0. The receive lock is
    // released by now, since a listener that calls Reset takes it again.
    NotifyListeners(PROTOCOL_EVENT_CLOSE, nullptr);
    return kNoAnswer;
}

// Expects content the caller has already encoded. The reply is decoded with the encoding the
// response names, and stays as it was unless the status is 200.
int32_t CIMSPProtocol::Command(int32_t command, const std::string& content, ISerializable* reply) {
    const CIMSPCommand request(_fieldType, command, _contentEncoding, content);
    CIMSPCommandResponse response;
    const int32_t status = Exchange(request.ToText(), &response, nullptr);
    if (status == kStatusOk && reply)
        CXML::FromXml(DecodeContent(response.GetContentEncoding(), response.GetContent()), *reply);
    return status;
}

int32_t CIMSPProtocol::Login(const CIMSPLoginInfo& login) {
    const int32_t status = Command(IMSP_LOGIN, EncodeContent(CXML::ToXml(login), _contentEncoding), nullptr);
    if (status == kStatusOk)
        StartKeepAlive();
    return status;
}

int32_t CIMSPProtocol::GetIPDevices(const std::u16string& filter, CIMSPIPDevices& devices) {
    return Command(IMSP_GETIPDEVICES, EncodeContent(filter, _contentEncoding), &devices);
}

int32_t CIMSPProtocol::GetIPDevice(const CIMSPTargetDevice& target, CIMSPIPDevice& device) {
    return Command(IMSP_GETIPDEVICE, EncodeContent(CXML::ToXml(target), _contentEncoding), &device);
}

int32_t CIMSPProtocol::GetServers(CIMSPServers& servers) {
    return Command(IMSP_GETSERVERS, {}, &servers);
}

int32_t CIMSPProtocol::ReportEvent(const CIMSPEventInfo& event) {
    return Command(IMSP_REPORTEVENT, EncodeContent(CXML::ToXml(event), _contentEncoding), nullptr);
}

int32_t CIMSPProtocol::PresetMove(const CIMSPPresetInfo& preset) {
    return Command(IMSP_PRESETMOVE, EncodeContent(CXML::ToXml(preset), _contentEncoding), nullptr);
}

int32_t CIMSPProtocol::KeepAlive() {
    return Request(CIMSPCommand(_fieldType).ToText());
}

bool CIMSPProtocol::HasKeepAliveThread() const {
    std::lock_guard lock(_keepAliveMutex);
    return _keepAlive != nullptr;
}

void CIMSPProtocol::StartKeepAlive() {
    JoinFinishedKeepAlives();
    std::lock_guard lock(_keepAliveMutex);
    if (_keepAlive)
        return;
    _keepAlive = std::make_unique<KeepAliveWorker>();
    _keepAlive->thread = std::thread(&CIMSPProtocol::KeepAliveThread, this, _keepAlive.get());
}

// Taking the worker out under the lock lets just one of two callers stop it. A worker still busy
// after 5 seconds, or one that is the calling thread, as when a listener calls Reset during a
// keep-alive, is parked for a later join.
void CIMSPProtocol::StopKeepAlive() {
    std::unique_ptr<KeepAliveWorker> worker;
    {
        std::lock_guard lock(_keepAliveMutex);
        worker = std::move(_keepAlive);
    }
    if (worker) {
        {
            std::lock_guard lock(worker->mutex);
            worker->running = false;
            // Set under the worker's mutex, so that the stop cannot fall between the thread's test
            // and its sleep and go unnoticed for a whole interval.
            worker->woken = true;
        }
        worker->wake.notify_all();
        bool ended = false;
        if (worker->thread.get_id() != std::this_thread::get_id()) {
            std::unique_lock lock(worker->mutex);
            ended = worker->wake.wait_for(lock, kKeepAliveStopWait, [&] { return worker->finished; });
        }
        if (ended) {
            worker->thread.join();
        } else {
            std::lock_guard lock(_keepAliveMutex);
            _stoppedKeepAlives.push_back(std::move(worker));
        }
    }
    JoinFinishedKeepAlives();
}

// Locks the list first and then a worker; the opposite order elsewhere could deadlock. The joins
// come after the list lock is released.
void CIMSPProtocol::JoinFinishedKeepAlives() {
    std::vector<std::unique_ptr<KeepAliveWorker>> finished;
    {
        std::lock_guard lock(_keepAliveMutex);
        for (auto it = _stoppedKeepAlives.begin(); it != _stoppedKeepAlives.end();) {
            KeepAliveWorker& worker = **it;
            std::lock_guard workerLock(worker.mutex);
            if (worker.finished && worker.thread.get_id() != std::this_thread::get_id()) {
                finished.push_back(std::move(*it));
                it = _stoppedKeepAlives.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : finished)
        worker->thread.join();
}

void CIMSPProtocol::KeepAliveThread(KeepAliveWorker* worker) {
    for (;;) {
        {
            std::unique_lock lock(worker->mutex);
            // The interval is read anew for each wait. The first keep-alive follows a full
            // interval after the thread starts, 10 seconds by default.
            worker->wake.wait_for(lock, std::chrono::milliseconds(_keepAliveInterval.load()),
                                  [worker] { return worker->woken; });
            worker->woken = false;
        }
        if (!worker->running)
            break;
        // Waits its turn behind a request in flight, but not past a stop.
        std::unique_lock turn(_requestMutex, std::defer_lock);
        // Polls rather than blocks, because a request in flight can hold the mutex for its whole
        // response time limit and would delay a stop as long.
        while (worker->running && !turn.try_lock())
            std::this_thread::sleep_for(kKeepAliveTurnPoll);
        if (!worker->running)
            break;
        Exchange(CIMSPCommand(_fieldType).ToText(), nullptr, &worker->running);
    }
    {
        std::lock_guard lock(worker->mutex);
        worker->finished = true;
    }
    // The worker still exists here, because whoever sees finished set joins this thread before
    // freeing it.
    worker->wake.notify_all();
}

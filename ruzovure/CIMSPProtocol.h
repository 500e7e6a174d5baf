#pragma once

#include "CIMSPCommandResponse.h"
#include "IClientProtocol.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CIMSPEventInfo;
class CIMSPIPDevice;
class CIMSPIPDevices;
class CIMSPLoginInfo;
class CIMSPPresetInfo;
class CIMSPServers;
class CIMSPTargetDevice;
class ISerializable;

// The IMSP request and response engine: one request in flight at a time, its response assembled
// from the bytes the transport feeds in, and a keep-alive thread after a successful login.
class CIMSPProtocol : public IClientProtocol {
public:
    static constexpr int32_t kNoAnswer = 600;
    // Announced contents above this size are refused.
    static constexpr uint32_t kMaxContentLength = 16 * 1024 * 1024;

    CIMSPProtocol();
    CIMSPProtocol(const CIMSPProtocol&) = delete;
    CIMSPProtocol& operator=(const CIMSPProtocol&) = delete;
    ~CIMSPProtocol() override;

    void OnReceive(const uint8_t* bytes, uint32_t count) override;
    void AddListener(ProtocolListener callback, void* context) override;
    void RemoveListener(ProtocolListener callback, void* context) override;
    void Reset() override;

    // Sends the request text and waits for its response: the response's status, or 600 when
    // none came within the response time limit.
    int32_t Request(const std::string& text);

    int32_t Login(const CIMSPLoginInfo& login);
    int32_t GetIPDevices(const std::u16string& filter, CIMSPIPDevices& devices);
    int32_t GetIPDevice(const CIMSPTargetDevice& target, CIMSPIPDevice& device);
    int32_t GetServers(CIMSPServers& servers);
    int32_t ReportEvent(const CIMSPEventInfo& event);
    int32_t PresetMove(const CIMSPPresetInfo& preset);
    int32_t KeepAlive();

    int32_t GetContentEncoding() const { return _contentEncoding; }
    void SetContentEncoding(int32_t encoding) { _contentEncoding = encoding; }
    uint32_t GetKeepAliveInterval() const { return _keepAliveInterval; }
    void SetKeepAliveInterval(uint32_t milliseconds) { _keepAliveInterval = milliseconds; }
    int32_t GetFieldType() const { return _fieldType; }
    void SetFieldType(int32_t fieldType) { _fieldType = fieldType; }
    uint32_t GetResponseTimeLimit() const { return _responseTimeLimit; }
    void SetResponseTimeLimit(uint32_t milliseconds) { _responseTimeLimit = milliseconds; }

    bool HasKeepAliveThread() const;

private:
    struct KeepAliveWorker;
    using Listener = std::pair<ProtocolListener, void*>;

    int32_t Command(int32_t command, const std::string& content, ISerializable* reply);
    int32_t Exchange(const std::string& text, CIMSPCommandResponse* answer, const std::atomic<bool>* wanted);
    void NotifyListeners(int32_t event, void* data);
    void Signal();

    void StartKeepAlive();
    void StopKeepAlive();
    void JoinFinishedKeepAlives();
    void KeepAliveThread(KeepAliveWorker* worker);

    std::mutex _listenerMutex;
    std::vector<Listener> _listeners;

    // Guards the receive buffer, the response and the received flag.
    std::mutex _receiveMutex;
    std::condition_variable _receiveSignal;
    bool _received = false;
    bool _refused = false;
    CIMSPCommandResponse _response;
    std::vector<uint8_t> _buffer;

    std::recursive_mutex _requestMutex;

    mutable std::mutex _keepAliveMutex;
    std::unique_ptr<KeepAliveWorker> _keepAlive;
    // Workers told to stop that had not ended when they were let go; joined once they have.
    std::vector<std::unique_ptr<KeepAliveWorker>> _stoppedKeepAlives;

    std::atomic<int32_t> _contentEncoding{2};
    std::atomic<uint32_t> _keepAliveInterval{10000};
    std::atomic<int32_t> _fieldType{0};
    std::atomic<uint32_t> _responseTimeLimit{30000};
};

#pragma once

#include "CIMSPLoginInfo.h"
#include "CIMSPProtocol.h"
#include "CServerInfo.h"
#include "CTaskScheduler.h"
#include "CTcpTransport.h"
#include "Ruzovure.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The client session behind one handle: logs in to one server or the first reachable server of a
// prioritised list, reports logins and losses to the host, reads device lists, reports events,
// moves cameras to presets and, after a list login, logs in again by itself.
class CRuzovure {
public:
    static constexpr int32_t kOk = 200;
    static constexpr int32_t kNoConnection = 601;
    static constexpr int32_t kDeviceWithoutConnection = 602;
    static constexpr int32_t kNotConnectedOrUnknown = 603;

    // Reads "Ruzovure.conf" and "DeviceFilterInfo.dat" from the folder, by default the host
    // program's.
    explicit CRuzovure(std::string folder = HostFolder());
    CRuzovure(const CRuzovure&) = delete;
    CRuzovure& operator=(const CRuzovure&) = delete;
    virtual ~CRuzovure();

    // Properties.
    void ApplyDefaults();
    void LoadConfiguration();
    // The stored text, or null for an id never set. Valid until the session is destroyed.
    const char16_t* GetProperty(int32_t id);
    void SetProperty(int32_t id, const std::u16string& text);

    // Server list.
    void AddServer(int32_t priority, const std::u16string& address, int32_t port);
    // The list becomes these servers, numbered from 1.
    void ReplaceServers(const std::vector<CServerInfo>& servers);

    int32_t LoginToServer(const std::u16string& address, int32_t port, const std::u16string& user,
                          const std::u16string& password);
    int32_t LoginWithServers(const std::u16string& user, const std::u16string& password, int32_t start);
    int32_t LoginWith(const std::u16string& user, const std::u16string& password, int32_t wait);
    int32_t LoginSingle(const std::u16string& address, int32_t port, const std::u16string& user,
                        const std::u16string& password);
    void Logoff(bool stopScheduler);

    int32_t RefreshDeviceList();
    // The cached devices, null when there are none; valid until the cache changes.
    const IMSIPDevice* GetDevices();
    int32_t GetIPDevice(const std::u16string& address, IMSIPDevice& record);
    int32_t ReportEvent(int64_t deviceId, const std::u16string& eventType, const std::u16string& description,
                        int64_t time);
    int32_t ReportEventByAddress(const std::u16string& address, const std::u16string& eventType,
                                 const std::u16string& description, int64_t time);
    int32_t PresetMove(int32_t deviceId, int32_t second, int32_t preset);

    bool IsAlive() const { return _transport.IsConnected(); }
    // The address and port of the last connection attempt; true when both are set.
    bool GetCurrentServer(std::u16string& address, int32_t& port) const;
    void SetMessageHandler(IMSMessageHandler handler, void* user);

    CIMSPProtocol& Protocol() { return _protocol; }
    CTcpTransport& Transport() { return _transport; }

private:
    static std::string HostFolder();
    static void OnConnectionState(int32_t state, int32_t reason, void* context);
    static void ReloginTask(void* context, int32_t argument);
    static void ServerRefreshTask(void* context, int32_t argument);

    void Notify(int32_t type, intptr_t value);
    int32_t ReportEventInfo(int64_t deviceId, const std::u16string& address, const std::u16string& eventType,
                            const std::u16string& description, int64_t time);
    // A property read as a number; time-outs that read 0 or less take their default.
    int32_t NumberProperty(int32_t id);
    uint32_t TimeoutProperty(int32_t id, uint32_t fallback);
    void ApplyAtOnce(int32_t id);
    int32_t FindBetterServer(const std::vector<std::pair<std::u16string, int32_t>>& alive);

    const std::string _folder;
    CIMSPProtocol _protocol;
    CTcpTransport _transport;

    std::recursive_mutex _loginMutex;
    std::vector<IMSIPDevice> _devices;

    std::mutex _handlerMutex;
    IMSMessageHandler _handler = nullptr;
    void* _handlerUser = nullptr;

    std::atomic<bool> _loggedIn{false};

    std::recursive_mutex _propertyMutex;
    std::map<int32_t, std::unique_ptr<std::u16string>> _properties;
    // Texts replaced while a caller may still hold them.
    std::vector<std::unique_ptr<std::u16string>> _replacedProperties;

    std::recursive_mutex _serverListMutex;
    std::map<int32_t, CServerInfo> _servers;
    std::atomic<int32_t> _currentServer{0};
    CIMSPLoginInfo _loginInfo;

    CTaskScheduler _scheduler;
    std::atomic<bool> _armed{false};
    // Set while a fail-back ends the connection: the loss queues no re-login of its own.
    std::atomic<bool> _switching{false};
};

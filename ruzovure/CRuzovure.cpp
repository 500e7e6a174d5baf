/*
 * Ties the connection, the protocol engine and the task scheduler into one session. A list login
 * tries servers in rising priority and arms the session, so that a lost connection queues a
 * re-login until Logoff disarms it. Device, event and preset calls test the connection first and
 * fail at once without one. The login mutex guards the device cache and the stored login, while
 * the handler and the server list have locks of their own.
 */
#include "CRuzovure.h"

#include "AnsiText.h"
#include "CIMSPEventInfo.h"
#include "CIMSPIPDevice.h"
#include "CIMSPIPDevices.h"
#include "CIMSPPresetInfo.h"
#include "CIMSPTargetDevice.h"
#include "DeviceRecord.h"
#include "HostFiles.h"

namespace {

constexpr char kDeviceFilterFile[] = "DeviceFilterInfo.dat";

} // namespace

std::string CRuzovure::HostFolder() {
    return HostProgramFolder();
}

CRuzovure::CRuzovure(std::string folder) : _folder(std::move(folder)), _transport(_protocol) {
    _transport.SetStateCallback(&CRuzovure::OnConnectionState, this);
    ApplyDefaults();
}

// The order counts: the scheduler stops first so that no task logs in again, then the handler is
// removed so that the host gets no message from the disconnect.
CRuzovure::~CRuzovure() {
    _scheduler.Stop();
    SetMessageHandler(nullptr, nullptr);
    _transport.Disconnect(true, DISCONNECT_SILENT);
}

void CRuzovure::SetMessageHandler(IMSMessageHandler handler, void* user) {
    std::lock_guard lock(_handlerMutex);
    _handler = handler;
    _handlerUser = user;
}

// Copies handler and user as a pair and calls outside the lock, so that a handler may itself call
// SetMessageHandler. A handler just replaced can still get a message.
void CRuzovure::Notify(int32_t type, intptr_t value) {
    IMSMessageHandler handler;
    void* user;
    {
        std::lock_guard lock(_handlerMutex);
        handler = _handler;
        user = _handlerUser;
    }
    if (!handler)
        return;
    const IMSMessage message{static_cast<int32_t>(sizeof(IMSMessage)), type, value};
    handler(static_cast<IMS_HANDLE>(this), &message, user);
}

void CRuzovure::AddServer(int32_t priority, const std::u16string& address, int32_t port) {
    std::lock_guard lock(_serverListMutex);
    _servers[priority] = CServerInfo(address, port);
}

void CRuzovure::ReplaceServers(const std::vector<CServerInfo>& servers) {
    std::lock_guard lock(_serverListMutex);
    _servers.clear();
    int32_t priority = 1;
    for (const CServerInfo& server : servers)
        AddServer(priority++, server.GetAddress(), server.GetPort());
}

// On an open connection the address and port are ignored and the login goes over that connection.
// The login mutex is held while waiting for the answer, so a Logoff from another thread waits too.
int32_t CRuzovure::LoginToServer(const std::u16string& address, int32_t port, const std::u16string& user,
                                 const std::u16string& password) {
    if (!_transport.IsConnected()) {
        _transport.SetConnectTimeout(TimeoutProperty(1, 10000));
        const uint32_t limit = TimeoutProperty(2, 30000);
        _transport.SetSendReceiveTimeout(limit);
        _protocol.SetResponseTimeLimit(limit);
        _protocol.SetContentEncoding(NumberProperty(4));
        if (_transport.Connect(address, port) != 0)
            return kNoConnection;
    }
    int32_t status;
    {
        std::lock_guard lock(_loginMutex);
        const char16_t* hostType = GetProperty(3);
        _loginInfo.SetName(user);
        _loginInfo.SetPassword(password);
        _loginInfo.SetHostType(hostType ? hostType : u"");
        status = _protocol.Login(_loginInfo);
        // An accepted login counts only if the connection still stands, as it may have dropped
        // just after the answer.
        _loggedIn = status == kOk && _transport.IsConnected();
    }
    if (_loggedIn) {
        const std::u16string text = _transport.GetAddress() + u":" + FromAnsi(std::to_string(_transport.GetPort()));
        // The host gets a pointer to a local text such as host:9000, which is valid only during
        // the handler's call.
        Notify(IMS_MESSAGE_LOGGED_IN, reinterpret_cast<intptr_t>(text.c_str()));
    }
    return status;
}

// If server 1 gives 601 and server 2 gives 200, server 2 becomes current and 200 is returned. If
// server 1 gives 600, the pass ends there, because only a failed connection leads on to the next
// server, and only while armed. Other threads cannot change the list during the pass.
int32_t CRuzovure::LoginWithServers(const std::u16string& user, const std::u16string& password,
                                    int32_t start) {
    std::lock_guard servers(_serverListMutex);
    // A pass that tries no server made no connection.
    int32_t result = kNoConnection;
    for (const auto& [priority, server] : _servers) {
        if (priority < start) {
            std::lock_guard lock(_loginMutex);
            if (!_armed)
                break;
            continue;
        }
        result = LoginToServer(server.GetAddress(), server.GetPort(), user, password);
        if (result == kOk) {
            _currentServer = priority;
            break;
        }
        if (result == kNoConnection) {
            std::lock_guard lock(_loginMutex);
            if (_armed)
                continue;
        }
        break;
    }
    return result;
}

// Logoff comes first because it clears the armed flag that is set next. With wait 0 the returned
// kOk means that a login was queued, not that it succeeded.
int32_t CRuzovure::LoginWith(const std::u16string& user, const std::u16string& password, int32_t wait) {
    Logoff(true);
    {
        std::lock_guard lock(_loginMutex);
        _armed = true;
        if (!_scheduler.HasWorkers())
            _scheduler.Start();
    }
    if (wait == 0) {
        std::lock_guard lock(_loginMutex);
        const char16_t* hostType = GetProperty(3);
        // The task is given only the session, so user and password have to be stored before it is
        // queued.
        _loginInfo.SetName(user);
        _loginInfo.SetPassword(password);
        _loginInfo.SetHostType(hostType ? hostType : u"");
        _scheduler.AddTask(&CRuzovure::ReloginTask, this, 0, 0);
        return kOk;
    }
    const int32_t status = LoginWithServers(user, password, 1);
    if (status != kOk) {
        // This disarms the session too, so a failed list login is not repeated in the background.
        Logoff(true);
        return status;
    }
    std::lock_guard lock(_loginMutex);
    // A login that ended on server 2, say, queues the refresh task; earlier ones are removed first
    // so that they do not add up.
    if (_currentServer != 1) {
        _scheduler.RemoveRefreshTasks(&CRuzovure::ServerRefreshTask);
        _scheduler.AddTask(&CRuzovure::ServerRefreshTask, this, static_cast<uint32_t>(NumberProperty(7)), 0);
    }
    return status;
}

// Stays disarmed after its Logoff, so a later loss is reported but queues no re-login.
int32_t CRuzovure::LoginSingle(const std::u16string& address, int32_t port, const std::u16string& user,
                               const std::u16string& password) {
    Logoff(true);
    const int32_t status = LoginToServer(address, port, user, password);
    if (status != kOk)
        Logoff(true);
    return status;
}

void CRuzovure::Logoff(bool stopScheduler) {
    {
        std::lock_guard lock(_loginMutex);
        // Cleared before the disconnect, so that the state callback queues no re-login for an
        // intended end.
        _armed = false;
        _devices.clear();
        _transport.Disconnect(true, DISCONNECT_LOGOFF);
    }
    if (!stopScheduler)
        return;
    if (_scheduler.IsWorkerThread()) {
        _scheduler.ClearTasks(); // from a task's handler: the worker is stopped by a later call
        return;
    }
    // Runs outside this method's login lock, since a task still running may need that mutex to
    // finish.
    _scheduler.Stop();
    // A re-login that was running may have connected meanwhile: that connection ends too.
    std::lock_guard lock(_loginMutex);
    _devices.clear();
    _transport.Disconnect(true, DISCONNECT_LOGOFF);
}

void CRuzovure::OnConnectionState(int32_t state, int32_t reason, void* context) {
    auto* session = static_cast<CRuzovure*>(context);
    if (state != CONNECTION_DISCONNECTED)
        return;
    // The exchange reports a loss once and passes over a connection that ended before a login
    // succeeded.
    if (!session->_loggedIn.exchange(false))
        return;
    session->_currentServer = 0;
    session->Notify(IMS_MESSAGE_CONNECTION_LOST, reason);
    if (session->_armed && !session->_switching) {
        session->_scheduler.ClearTasks();
        session->_scheduler.AddTask(&CRuzovure::ReloginTask, session, 0, 0);
    }
}

// Returns the device count, -1 without a connection or -2 when the request failed; the old cache
// stays in both failures. The login mutex is taken only after the reply is in, so the wait does
// not hold it.
int32_t CRuzovure::RefreshDeviceList() {
    if (!_transport.IsConnected())
        return -1;
    const std::u16string filter = _folder.empty() ? std::u16string()
                                                  : ReadTextFile(_folder + "/" + kDeviceFilterFile);
    CIMSPIPDevices devices;
    if (_protocol.GetIPDevices(filter, devices) != kOk)
        return -2;
    std::lock_guard lock(_loginMutex);
    _devices.clear();
    for (const CIMSPIPDevice& device : devices.Items()) {
        IMSIPDevice record{};
        record.size = static_cast<int32_t>(sizeof(IMSIPDevice));
        FillDeviceRecord(record, device);
        _devices.push_back(record);
    }
    return static_cast<int32_t>(_devices.size());
}

const IMSIPDevice* CRuzovure::GetDevices() {
    std::lock_guard lock(_loginMutex);
    return _devices.empty() ? nullptr : _devices.data();
}

// Looks the device up by address with id 0. A 200 whose device has no positive id becomes 603, and
// on any failure the caller's record stays untouched.
int32_t CRuzovure::GetIPDevice(const std::u16string& address, IMSIPDevice& record) {
    if (!_transport.IsConnected())
        return kDeviceWithoutConnection;
    CIMSPTargetDevice target;
    target.SetDeviceID(0);
    target.SetAddress(address);
    CIMSPIPDevice device;
    const int32_t status = _protocol.GetIPDevice(target, device);
    if (status != kOk)
        return status;
    if (device.GetDeviceID() <= 0)
        return kNotConnectedOrUnknown;
    // Nothing of the caller's earlier content is left behind the texts.
    const int32_t size = record.size;
    record = IMSIPDevice{};
    record.size = size;
    FillDeviceRecord(record, device);
    return kOk;
}

// Both public report calls end here: one names the device by id, the other by address with id 0.
int32_t CRuzovure::ReportEventInfo(int64_t deviceId, const std::u16string& address,
                                   const std::u16string& eventType, const std::u16string& description,
                                   int64_t time) {
    if (!_transport.IsConnected())
        return kNotConnectedOrUnknown;
    CIMSPEventInfo event;
    event.SetDeviceID(deviceId);
    event.SetDeviceAddress(address);
    event.SetEventType(eventType);
    event.SetDescription(description);
    event.SetEventDateTime(EventDateTimeText(time));
    return _protocol.ReportEvent(event);
}

int32_t CRuzovure::ReportEvent(int64_t deviceId, const std::u16string& eventType,
                               const std::u16string& description, int64_t time) {
    return ReportEventInfo(deviceId, u"", eventType, description, time);
}

int32_t CRuzovure::ReportEventByAddress(const std::u16string& address, const std::u16string& eventType,
                                        const std::u16string& description, int64_t time) {
    return ReportEventInfo(0, address, eventType, description, time);
}

// The second argument is not used; the device id is widened to the 64 bits of the document's
// field.
int32_t CRuzovure::PresetMove(int32_t deviceId, int32_t, int32_t preset) {
    if (!_transport.IsConnected())
        return kNotConnectedOrUnknown;
    CIMSPPresetInfo info;
    info.SetDeviceID(static_cast<int64_t>(deviceId));
    info.SetNumber(preset);
    return _protocol.PresetMove(info);
}

// Both outputs are written even when the result is false.
bool CRuzovure::GetCurrentServer(std::u16string& address, int32_t& port) const {
    address = _transport.GetAddress();
    port = _transport.GetPort();
    return !address.empty() && port > 0;
}

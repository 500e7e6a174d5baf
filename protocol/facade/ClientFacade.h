#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/FeatureSwitchOption.h"
#include "protocol/ListOptions.h"
#include "protocol/facade/CommonFacade.h"

class ConnectionInfo;
class DigitalSignageImportOption;
class ProductInfo;
class RemoteOemInfo;
class RemoteSystemInfo;
struct LoginResult;

// A facade of client sessions: connects them to recorders and hands the login results and the recorder's
// options to the client. A client calls open once before connecting and close at the end; a subclass
// closes in its own destructor, so that its callbacks still exist while the sessions end.
class ClientFacade : public CommonFacade {
public:
    ClientFacade(int32_t slotCount, Dispatcher& dispatcher);
    ~ClientFacade() override;

    CommonSession* sessionAt(int32_t slot) override;
    virtual std::unique_ptr<ClientSession> createSession();
    virtual void connected(int32_t handle, void* clientData) = 0;
    virtual void loggedIn(int32_t handle, const LoginResult& result) = 0;
    virtual void loginRejected(int32_t handle, const LoginResult& result) = 0;
    // The received options, once each, then the whole list.
    virtual void syncOptionsReceived(int32_t handle, SyncOptionList& options);
    virtual void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo& info);
    virtual void productInfoReceived(int32_t handle, const ProductInfo& info);
    virtual void productVersionReceived(int32_t handle, const ProductVersion& version);
    virtual void remoteOemInfoReceived(int32_t handle, const RemoteOemInfo& info);
    virtual void digitalSignageImportReceived(int32_t handle, const DigitalSignageImportOption& option);
    virtual void hddSmartInfoReceived(int32_t handle, const HddSmartInfoOption& option);
    virtual void logFileTransferReceived(int32_t handle, const LogFileTransferOption& option);
    // Makes one session per slot and starts the dispatcher.
    virtual void open();
    // Stops the dispatcher (every session ends with reason 201), then deletes the sessions.
    virtual void close();

    void sessionConnected(ClientSession& session) override;
    void loginSucceeded(ClientSession& session) override;
    void loginFailed(ClientSession& session) override;
    void optionsReceived(ClientSession& session, SyncOptionList& options) override;

    // Takes the first free slot and starts its connection; answers the handle, or -1 when every slot is
    // in use or the dispatcher has no channel left. An address that cannot be resolved throws the socket
    // layer's exception.
    int32_t connect(const ConnectionInfo& info, void* clientData);
    // The option of the code among the recorder's hello options; null when absent or the handle is unknown.
    ISyncOption* syncOption(int32_t handle, int32_t code);
    // The slot of a handle, -1 when unknown (looked up without the table mutex).
    int32_t indexOfHandle(int32_t handle);

private:
    std::vector<std::unique_ptr<ClientSession>> _sessions;
    RequestOptionList _requestOptions;
};

// The next connection handle of the process: 1000 first, then one more each time.
int32_t nextConnectionHandle();

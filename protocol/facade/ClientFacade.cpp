/*
 * Runs the client side of a fixed set of connections: open fills the session table with one
 * session per slot, connect gives a detached session a fresh handle and starts it, and close stops
 * the dispatcher and empties the table. Session events arrive with the session itself and leave as
 * virtual calls that carry its handle and, for options, the typed record. The table and the handle
 * bindings change under the base class's table mutex. open has to run before connect, since an
 * empty table offers no slot.
 */
#include "protocol/facade/ClientFacade.h"

#include "protocol/DigitalSignageImportOption.h"
#include "protocol/LoginCredentials.h"
#include "protocol/ProductInfo.h"
#include "protocol/RemoteOemInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/Dispatcher.h"

// The counter is static, so the facades of a process draw from one sequence. A connecting facade
// holds only its own table mutex, hence the separate mutex here.
int32_t nextConnectionHandle() {
    static Mutex mutex;
    static int32_t next = 1000;
    MutexLock guard(mutex);
    return next++;
}

ClientFacade::ClientFacade(int32_t slotCount, Dispatcher& dispatcher) : CommonFacade(slotCount, dispatcher) {}

ClientFacade::~ClientFacade() {
    // Set before close, so that sessions ending while the dispatcher stops skip the closed
    // callback: the subclass that implements it is already destroyed.
    _destroying = true;
    close();
}

CommonSession* ClientFacade::sessionAt(int32_t slot) {
    // The table is empty before open and after close, so even a slot below slotCount gives null
    // then.
    return slot >= 0 && static_cast<size_t>(slot) < _sessions.size()
               ? _sessions[static_cast<size_t>(slot)].get()
               : nullptr;
}

std::unique_ptr<ClientSession> ClientFacade::createSession() {
    return std::make_unique<ClientSession>(this);
}

// The defaults do nothing, so a subclass overrides just the options it needs.
void ClientFacade::syncOptionsReceived(int32_t, SyncOptionList&) {}
void ClientFacade::remoteSystemInfoReceived(int32_t, const RemoteSystemInfo&) {}
void ClientFacade::productInfoReceived(int32_t, const ProductInfo&) {}
void ClientFacade::productVersionReceived(int32_t, const ProductVersion&) {}
void ClientFacade::remoteOemInfoReceived(int32_t, const RemoteOemInfo&) {}
void ClientFacade::digitalSignageImportReceived(int32_t, const DigitalSignageImportOption&) {}
void ClientFacade::hddSmartInfoReceived(int32_t, const HddSmartInfoOption&) {}
void ClientFacade::logFileTransferReceived(int32_t, const LogFileTransferOption&) {}

void ClientFacade::open() {
    // The sessions are built without the table mutex and swapped in whole, so a lookup under the
    // mutex meets either no session or the full set. A repeated open keeps the sessions it has.
    if (_sessions.empty()) {
        std::vector<std::unique_ptr<ClientSession>> sessions;
        for (int32_t slot = 0; slot < slotCount(); ++slot) {
            sessions.push_back(createSession());
        }
        MutexLock guard(_tableMutex);
        _sessions.swap(sessions);
    }
    dispatcher().start();
}

void ClientFacade::close() {
    // The dispatcher stops before the mutex is taken and while the table is still full: sessions
    // that end now go through sessionClosed, which locks the same mutex and needs their slots.
    dispatcher().stop();
    // Declared outside the locked block, so the sessions are destroyed after the mutex is
    // released.
    std::vector<std::unique_ptr<ClientSession>> sessions;
    {
        MutexLock guard(_tableMutex);
        sessions.swap(_sessions);
        for (int32_t slot = 0; slot < slotCount(); ++slot) {
            releaseSlotLocked(slot);
        }
    }
}

void ClientFacade::sessionConnected(ClientSession& session) {
    connected(handleOf(session), clientDataOf(session));
}

void ClientFacade::loginSucceeded(ClientSession& session) {
    loggedIn(handleOf(session), session.getLoginResult());
}

void ClientFacade::loginFailed(ClientSession& session) {
    loginRejected(handleOf(session), session.getLoginResult());
}

// The code of an option decides the class its pointer is cast to, so the two must match. An absent
// option gives null and its call is skipped, while the call with the whole list is made in any
// case.
void ClientFacade::optionsReceived(ClientSession& session, SyncOptionList& options) {
    const int32_t handle = handleOf(session);
    if (auto* info = static_cast<RemoteSystemInfo*>(options.find(SYNC_OPTION_REMOTE_SYSTEM_INFO))) {
        remoteSystemInfoReceived(handle, *info);
    }
    if (auto* product = static_cast<ProductInfo*>(options.find(SYNC_OPTION_PRODUCT_INFO))) {
        productInfoReceived(handle, *product);
    }
    if (auto* version = static_cast<ProductVersion*>(options.find(SYNC_OPTION_PRODUCT_VERSION))) {
        productVersionReceived(handle, *version);
    }
    if (auto* oem = static_cast<RemoteOemInfo*>(options.find(SYNC_OPTION_REMOTE_OEM_INFO))) {
        remoteOemInfoReceived(handle, *oem);
    }
    if (auto* disks = static_cast<HddSmartInfoOption*>(options.find(SYNC_OPTION_HDD_SMART_INFO))) {
        hddSmartInfoReceived(handle, *disks);
    }
    if (auto* logs = static_cast<LogFileTransferOption*>(options.find(SYNC_OPTION_LOG_FILE_TRANSFER))) {
        logFileTransferReceived(handle, *logs);
    }
    if (auto* signage =
            static_cast<DigitalSignageImportOption*>(options.find(SYNC_OPTION_DIGITAL_SIGNAGE_IMPORT))) {
        digitalSignageImportReceived(handle, *signage);
    }
    syncOptionsReceived(handle, options);
}

int32_t ClientFacade::connect(const ConnectionInfo& info, void* clientData) {
    const SocketAddress address(info.address().c_str(), info.port());
    const LoginCredentials credentials(info.userId().c_str(), info.password(), info.passwordForm());
    // Address and credentials are built before the lock, so an exception from their constructors
    // leaves the table untouched.
    MutexLock guard(_tableMutex);
    int32_t slot = 0;
    while (slot < static_cast<int32_t>(_sessions.size()) &&
           !_sessions[static_cast<size_t>(slot)]->isDetached()) {
        ++slot;
    }
    // Before open both numbers are 0, so an unopened facade answers -1 just like a full one.
    if (slot == static_cast<int32_t>(_sessions.size())) {
        return -1;
    }
    int32_t handle = nextConnectionHandle();
    // A number still bound in this facade is passed over, so that one handle cannot name two of
    // its connections.
    while (slotOfHandleLocked(handle) != -1) {
        handle = nextConnectionHandle();
    }
    ClientSession& session = *_sessions[static_cast<size_t>(slot)];
    // Registration comes before the binding: when it is refused, there is no handle or slot to
    // take back.
    if (!dispatcher().registerSession(session)) {
        return -1;
    }
    // Handle, slot and client data are set before the session connects, because sessionConnected
    // reads all three to report the connection.
    bindSlotLocked(slot, handle);
    session.attach(slot);
    session.setClientData(clientData);
    if (!session.connect(address, credentials)) {
        session.detach();
        releaseSlotLocked(slot);
        return -1;
    }
    return handle;
}

ISyncOption* ClientFacade::syncOption(int32_t handle, int32_t code) {
    MutexLock guard(_tableMutex);
    // The downcast relies on sessionAt handing out entries of _sessions, which are ClientSession
    // objects.
    auto* session = static_cast<ClientSession*>(sessionOfHandleLocked(handle));
    return session ? session->getSyncOptions().find(code) : nullptr;
}

// Scans the atomic handles of the slots, since the handle map may be read only under the table
// mutex. Free slots hold -1, so asking for -1 answers the first free slot; a caller that may have
// no handle tests for that first, as LiveClient::recordOf does.
int32_t ClientFacade::indexOfHandle(int32_t handle) {
    for (int32_t slot = 0; slot < slotCount(); ++slot) {
        if (handleOfSlot(slot) == handle) {
            return slot;
        }
    }
    return -1;
}

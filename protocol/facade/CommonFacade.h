#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "basekit/socket/SocketAddress.h"
#include "basekit/thread/Mutex.h"
#include "protocol/ISessionFacade.h"
#include "protocol/Packet.h"
#include "protocol/SyncOptionList.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/session/CommonSession.h"
#include "protocol/session/ConnectionState.h"
#include "protocol/util/IntHashMap.h"

class Dispatcher;
struct LoginCredentials;

// Owns a fixed number of session slots on one dispatcher and names their connections by handle. Callers
// send by handle; the sessions' events become calls of the facade's own operations on the dispatcher's
// worker thread. Lock order: the packet mutex before the table mutex; neither is held while a client
// callback runs.
class CommonFacade : public ISessionFacade {
public:
    CommonFacade(int32_t slotCount, Dispatcher& dispatcher);
    CommonFacade(const CommonFacade&) = delete;
    CommonFacade& operator=(const CommonFacade&) = delete;
    ~CommonFacade() override;

    // The session of a slot; null when there is none.
    virtual CommonSession* sessionAt(int32_t slot) = 0;
    // A connection ended; the handle stays valid until this returns.
    virtual void closed(int32_t handle, int32_t reason, void* clientData) = 0;
    // Answers COMMON_MESSAGE_UNKNOWN_TYPE with the packet's type (nothing for handle -1).
    void unknownPacketReceived(int32_t handle, Packet& packet) override;
    // A packet of a logged-in session has gone out.
    virtual void sendCompleted(int32_t handle);
    const SyncOptionList& syncOptions() override { return _syncOptions; }
    void sessionClosed(CommonSession& session, int32_t reason) override;
    void dispatchPacket(ClientSession& session, Packet& packet) override;
    void sessionSendCompleted(ClientSession& session) override;

    // Throws InvalidSessionHandleException for a handle no session holds.
    CommonSession& sessionByHandle(int32_t handle);
    // Queues the packet's remaining bytes on the handle's session. Throws InvalidSessionHandleException
    // and passes SendQueueOverflowException on, after the table mutex is released.
    void sendPacket(int32_t handle, Packet& packet, int32_t priority);
    // Asks the session to close with reason 0; an unknown handle is ignored.
    void disconnect(int32_t handle);
    void setSessionData(int32_t handle, void* data);
    void* sessionData(int32_t handle);
    ConnectionState connectionState(int32_t handle);
    // Null when no session holds the handle.
    const LoginCredentials* loginInfo(int32_t handle);
    double totalUploadBps();
    double totalDownloadBps();
    int32_t sendCapacity(int32_t handle);
    SocketAddress localAddress(int32_t handle);
    SocketAddress remoteAddress(int32_t handle);

    int32_t slotCount() const { return _slotCount; }
    Dispatcher& dispatcher() { return _dispatcher; }

protected:
    // The handle of a slot (-1 when free), read without the table mutex.
    int32_t handleOfSlot(int32_t slot) const;
    int32_t handleOf(const CommonSession& session) const { return handleOfSlot(session.getIndex()); }
    // The client data of a session, read under the table mutex, where it is written.
    void* clientDataOf(const CommonSession& session);
    // The slot of a handle, -1 when unknown; the caller holds the table mutex.
    int32_t slotOfHandleLocked(int32_t handle) const;
    // The session holding a handle, null when none; the caller holds the table mutex.
    CommonSession* sessionOfHandleLocked(int32_t handle);
    // The slot takes the handle; the caller holds the table mutex.
    void bindSlotLocked(int32_t slot, int32_t handle);
    void releaseSlotLocked(int32_t slot);

    // Builds a request with build(packet) in the scratch packet under the packet mutex and sends it on the
    // handle's session. A build that answers false throws UnsupportedPacketException with the given site.
    template <typename Build>
    void sendRequest(int32_t handle, int32_t priority, const char* file, int32_t line, const char* function,
                     Build build) {
        sessionByHandle(handle);
        MutexLock guard(_packetMutex);
        if (!build(_packet)) {
            throw UnsupportedPacketException(file, line, function);
        }
        sendPacket(handle, _packet, priority);
    }

    Mutex _tableMutex;
    SyncOptionList _syncOptions{false};
    // Set while the facade is destroyed: ends are no longer reported to the client, which is gone.
    std::atomic<bool> _destroying{false};

private:
    int32_t _slotCount;
    Dispatcher& _dispatcher;
    std::unique_ptr<std::atomic<int32_t>[]> _handles;
    IntHashMap _slots;
    Mutex _packetMutex;
    Packet _packet;
};

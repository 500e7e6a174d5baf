/*
 * Maps connection handles to session slots and passes calls and events across that mapping. Each
 * slot has an atomic handle that can be read without a lock, and a map leads back from handle to
 * slot; both change together under the table mutex. Client calls turn the handle into a session;
 * with an unknown handle, sends throw, while the getters fall back to a neutral value. Events go
 * the other way, from the session's index to its handle. A connection ends in sessionClosed, which
 * reports first and frees the slot afterwards.
 */
#include "protocol/facade/CommonFacade.h"

#include "basekit/DebugOutput.h"
#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/PacketType.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/Dispatcher.h"

CommonFacade::CommonFacade(int32_t slotCount, Dispatcher& dispatcher)
    : _slotCount(slotCount), _dispatcher(dispatcher),
      _handles(new std::atomic<int32_t>[static_cast<size_t>(slotCount)]), _slots(slotCount) {
    // Marks every slot as free. Without this the new atomics would not hold -1, and handleOfSlot
    // would report slots as taken.
    for (int32_t i = 0; i < slotCount; ++i) {
        _handles[static_cast<size_t>(i)] = -1;
    }
    _syncOptions.push(&sharedNewAliveCheckOption());
}

CommonFacade::~CommonFacade() = default;

int32_t CommonFacade::handleOfSlot(int32_t slot) const {
    // A slot out of range gives -1, so handleOf also works for a session whose index is -1.
    return slot >= 0 && slot < _slotCount ? _handles[static_cast<size_t>(slot)].load() : -1;
}

int32_t CommonFacade::slotOfHandleLocked(int32_t handle) const {
    int32_t slot = -1;
    return _slots.get(handle, slot) ? slot : -1;
}

CommonSession* CommonFacade::sessionOfHandleLocked(int32_t handle) {
    const int32_t slot = slotOfHandleLocked(handle);
    return slot == -1 ? nullptr : sessionAt(slot);
}

void CommonFacade::bindSlotLocked(int32_t slot, int32_t handle) {
    _handles[static_cast<size_t>(slot)] = handle;
    _slots.put(handle, slot);
}

// Releasing a free slot changes nothing, so sessionClosed and ClientFacade::close may both release
// the same one.
void CommonFacade::releaseSlotLocked(int32_t slot) {
    const int32_t handle = handleOfSlot(slot);
    if (handle != -1) {
        _slots.remove(handle);
    }
    _handles[static_cast<size_t>(slot)] = -1;
}

void* CommonFacade::clientDataOf(const CommonSession& session) {
    MutexLock guard(_tableMutex);
    return session.getClientData();
}

// sendRequest calls this as an early check of the handle, before it takes the packet mutex;
// sendPacket then looks the session up again.
CommonSession& CommonFacade::sessionByHandle(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    if (!session) {
        throw InvalidSessionHandleException(__LINE__, __PRETTY_FUNCTION__);
    }
    return *session;
}

void CommonFacade::sendPacket(int32_t handle, Packet& packet, int32_t priority) {
    // Lookup and queuing share one lock, so the slot cannot be freed between them.
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    if (!session) {
        throw InvalidSessionHandleException(__LINE__, __PRETTY_FUNCTION__);
    }
    session->sendPacket(packet, priority);
}

void CommonFacade::unknownPacketReceived(int32_t handle, Packet& packet) {
    const uint16_t type = packet.type();
    debugPrint("handle[%d] receive Unknown Packet Type: %d\n", handle, type);
    // Without a handle there is no session to send the reply on.
    if (handle == -1) {
        return;
    }
    Packet reply;
    reply.begin(COMMON_MESSAGE_UNKNOWN_TYPE);
    // The cast keeps the 16 bits of the type: 40000 becomes -25536, which has the same bit
    // pattern.
    reply.putShort(static_cast<int16_t>(type));
    reply.end(true);
    try {
        sendPacket(handle, reply, PRIORITY_NORMAL);
    } catch (const Exception& exception) {
        // The connection is going or its lane is full; the reply is a courtesy.
        debugPrintExceptionln(exception);
    }
}

void CommonFacade::sendCompleted(int32_t) {}

// Works in three steps: read the handle, report the end without the mutex, then free slot and
// session. During the callback the handle therefore still leads to its slot, which
// LiveClient::closed needs to find its record.
void CommonFacade::sessionClosed(CommonSession& session, int32_t reason) {
    const int32_t slot = session.getIndex();
    int32_t handle = -1;
    {
        MutexLock guard(_tableMutex);
        handle = handleOfSlot(slot);
    }
    // A session without a slot has no handle to report; it is still detached below.
    if (slot != -1 && !_destroying) {
        closed(handle, reason, clientDataOf(session));
    }
    int32_t mapped = -1;
    {
        // The slot and its session are freed together: a connect that finds the slot free finds its
        // session detached.
        MutexLock guard(_tableMutex);
        if (slot != -1) {
            releaseSlotLocked(slot);
            // Looked up again just for the trace below, where -1 shows that the handle is gone.
            mapped = slotOfHandleLocked(handle);
        }
        session.detach();
    }
    if (slot != -1) {
        debugPrint("CommonFacade::session Disconnected... handle %d -> channel %d   channel %d -> handle %d",
                   handle, mapped, slot, handleOfSlot(slot));
    }
}

void CommonFacade::dispatchPacket(ClientSession& session, Packet& packet) {
    ClientPacketAnalyzer* analyzer = createPacketAnalyzer();
    // When createPacketAnalyzer gives null, the packet is ignored. Otherwise the analyzer receives
    // this facade, on which it makes its calls.
    if (analyzer) {
        analyzer->analyze(handleOf(session), packet, *this);
    }
}

void CommonFacade::sessionSendCompleted(ClientSession& session) {
    sendCompleted(handleOf(session));
}

void CommonFacade::disconnect(int32_t handle) {
    CommonSession* session = nullptr;
    {
        MutexLock guard(_tableMutex);
        session = sessionOfHandleLocked(handle);
    }
    // close is called after the mutex is released, because the end of a session is reported
    // through sessionClosed, which takes the same mutex.
    if (session) {
        session->close(0);
    }
}

void CommonFacade::setSessionData(int32_t handle, void* data) {
    MutexLock guard(_tableMutex);
    if (CommonSession* session = sessionOfHandleLocked(handle)) {
        session->setClientData(data);
    }
}

void* CommonFacade::sessionData(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->getClientData() : nullptr;
}

ConnectionState CommonFacade::connectionState(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->getState() : ConnectionState::DISCONNECTED;
}

const LoginCredentials* CommonFacade::loginInfo(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->getLoginInfo() : nullptr;
}

// Adds up the slots in use. A detached session, or a slot for which sessionAt gives null, adds
// nothing, so the total is 0 when no connection exists.
double CommonFacade::totalUploadBps() {
    double total = 0;
    for (int32_t slot = 0; slot < _slotCount; ++slot) {
        CommonSession* session = sessionAt(slot);
        if (session && !session->isDetached()) {
            total += session->getSendBps();
        }
    }
    return total;
}

// Counts the same slots as totalUploadBps, with the receive rate of each.
double CommonFacade::totalDownloadBps() {
    double total = 0;
    for (int32_t slot = 0; slot < _slotCount; ++slot) {
        CommonSession* session = sessionAt(slot);
        if (session && !session->isDetached()) {
            total += session->getReceiveBps();
        }
    }
    return total;
}

int32_t CommonFacade::sendCapacity(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->sendCapacity() : 0;
}

// An unknown handle raises no exception here but gives a default-built address, as remoteAddress
// does.
SocketAddress CommonFacade::localAddress(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->getLocalAddress() : SocketAddress();
}

SocketAddress CommonFacade::remoteAddress(int32_t handle) {
    MutexLock guard(_tableMutex);
    CommonSession* session = sessionOfHandleLocked(handle);
    return session ? session->getRemoteAddress() : SocketAddress();
}

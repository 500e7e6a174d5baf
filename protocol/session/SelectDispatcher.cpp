/*
 * Drives all connections from one worker that repeats the same round: build the poll list from the
 * contexts' flags, wait, handle the sockets that are ready, then check the time-outs. Requests
 * from other threads take effect through context flags and a wake-up socket that cuts the wait
 * short. Each round rebuilds _polls from nothing, and _watches maps a context's index to its entry
 * there. A connection ends through endConnection() or failConnect(), which tell the context first
 * and free it afterwards.
 */
#include "protocol/session/SelectDispatcher.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"
#include "platform/sys/TickClock.h"
#include "protocol/session/CloseReason.h"

using platform::sys::WSAECONNRESET;
using platform::sys::WSAEINTR;
using platform::sys::WSAEWOULDBLOCK;

SelectDispatcher::WorkerThread::WorkerThread(SelectDispatcher& dispatcher, const char* name, int32_t hookA,
                                             int32_t hookB)
    : LoopingThread(name, hookA, hookB), _dispatcher(dispatcher) {}

void SelectDispatcher::WorkerThread::runOnce() {
    _dispatcher.round();
}

void SelectDispatcher::WorkerThread::onStop() {
    _dispatcher.closeAll(CLOSE_DISPATCHER_STOPPED);
}

// _watches has one slot per context, under the same index. The worker is the last member, so
// everything it uses is constructed before it and destroyed after it.
SelectDispatcher::SelectDispatcher(int32_t connectionCount, const char* name, int32_t hookA, int32_t hookB)
    : Dispatcher(connectionCount),
      _channels(new NonBlockingSocketChannel[static_cast<size_t>(connectionCount)]),
      _watches(static_cast<size_t>(connectionCount)), _worker(*this, name, hookA, hookB) {}

SelectDispatcher::~SelectDispatcher() {
    // Has to happen here: implStop() is virtual, and once the base destructor runs, this class's
    // override and members are gone.
    stop();
    _wakeup.close();
}

NonBlockingSocketChannel* SelectDispatcher::acquireChannel() {
    MutexLock guard(_countersMutex);
    for (int32_t i = 0; i < connectionCount(); ++i) {
        NonBlockingSocketChannel& channel = _channels[static_cast<size_t>(i)];
        if (!channel.isOpen()) {
            // Opening the channel is what marks it as taken, so the test and the open share one
            // lock. registerSession() already holds the contexts mutex here, which makes the order
            // contexts mutex, then counters mutex.
            channel.open();
            return &channel;
        }
    }
    return nullptr;
}

void SelectDispatcher::implStart() {
    _wakeup.open();
    _worker.start();
}

void SelectDispatcher::implStop() {
    // The stop request comes before the wake-up, so that a worker leaving poll() finds it. The
    // channels are closed only after the join, when no round can be polling their sockets.
    _worker.stop();
    _wakeup.wakeUp();
    _worker.join();
    for (int32_t i = 0; i < connectionCount(); ++i) {
        try {
            _channels[static_cast<size_t>(i)].close();
        } catch (const Exception&) {
            // Closed either way.
        }
    }
}

void SelectDispatcher::connectRequested(SessionContextImpl& context) {
    if (_connectTimeout > 0) {
        // Recorded before the wake-up, so that the worker has a start time once it begins the
        // connect.
        context.setConnectStart(platform::sys::getTickCount());
    }
    _wakeup.wakeUp();
}

void SelectDispatcher::closeRequested(SessionContextImpl&) {
    _wakeup.wakeUp();
}

void SelectDispatcher::round() {
    try {
        buildFdSets();
        const int ready = ::poll(_polls.data(), _polls.size(), kRoundTimeoutMs);
        if (ready < 0) {
            const int32_t error = SocketApiWrapper::lastError();
            // A signal interrupted the wait. Nothing is lost, as the next round builds its list
            // again.
            if (error == WSAEINTR) {
                return;
            }
            throw SocketException("SocketException", "..\\session\\SelectDispatcher", 142,
                                  "void SelectDispatcher::WorkerThread::runOnce()", error, nullptr);
        }
        if (ready > 0) {
            const bool woken = (_polls[0].revents & POLLIN) != 0;
            if (woken) {
                _wakeup.drain();
            }
            // The ready count includes the wake-up socket. With ready 1 and woken, no connection
            // has anything to handle, and changed flags are picked up by the next buildFdSets();
            // with ready 3 and woken, two connections do.
            if (!woken || ready > 1) {
                processReady();
            }
        }
        // The time-outs are checked every round, so that traffic on other connections cannot hold them off.
        if (_connectTimeout > 0) {
            checkConnectTimeouts();
        }
        if (_idleTimeout > 0) {
            checkIdleTimeouts();
        }
    } catch (const SocketException& exception) {
        if (exception.getCode() == WSAECONNRESET) {
            return;
        }
        // Any other socket error ends the worker, so its sessions are told before the exception
        // goes on.
        closeAll(CLOSE_DISPATCHER_STOPPED);
        throw;
    } catch (...) {
        // The worker ends; its sessions must still learn that their connections are gone.
        closeAll(CLOSE_DISPATCHER_STOPPED);
        throw;
    }
}

int32_t SelectDispatcher::watch(SessionContextImpl& context, bool read, bool write) {
    short events = 0;
    if (read) {
        events |= POLLIN;
    }
    if (write) {
        events |= POLLOUT;
    }
    _polls.push_back({context.channel()->getSocket(), events, 0});
    // The wake-up socket holds entry 0, so the first watched context gets index 1.
    return static_cast<int32_t>(_polls.size()) - 1;
}

void SelectDispatcher::buildFdSets() {
    _polls.clear();
    _polls.push_back({_wakeup.readSocket(), POLLIN, 0});
    for (int32_t i = 0; i < connectionCount(); ++i) {
        Watch& slot = _watches[static_cast<size_t>(i)];
        // Resets the slot to index -1. A stale index would make processContext() read the events
        // of another context's socket.
        slot = Watch();
        SessionContextImpl& ctx = context(i);
        if (ctx.isFree()) {
            continue;
        }
        const uint32_t flags = ctx.flags();
        // Tested before CONNECT, so a context closed before its connect began is ended without
        // connecting.
        if (flags & SessionContextImpl::CLOSE) {
            endConnection(ctx, ctx.closeReason());
            continue;
        }
        if (flags & SessionContextImpl::CONNECT) {
            try {
                // A connect that succeeds at once leaves the slot unwatched for this round; the
                // next round watches it by its READ and WRITE flags. One under way is watched for
                // writing, because poll() reports a finished connect that way.
                if (ctx.channel()->connect(ctx.remoteAddress())) {
                    ctx.connectCompleted();
                } else {
                    ctx.startConnecting();
                    slot = {watch(ctx, false, true), false, true};
                }
            } catch (const Exception& exception) {
                // The failure concerns this context alone, so it is caught here and the loop goes
                // on with the others.
                debugPrint("Connection error: %d\n", exception.getCode());
                failConnect(ctx, reasonOfSocketError(exception.getCode()));
            }
        } else if (flags & SessionContextImpl::CONNECTING) {
            slot = {watch(ctx, false, true), false, true};
        } else if (const ConnectionState state = ctx.getState();
                   state != ConnectionState::DISCONNECTED && state != ConnectionState::CONNECTING) {
            // A socket that was never connected polls as hung up here: it is only watched once connected. A
            // connect being requested shows its state before its flag; its wake-up brings it next round.
            const bool read = flags & SessionContextImpl::READ;
            const bool write = flags & SessionContextImpl::WRITE;
            // Even with neither interest set the socket is listed, since poll() reports errors and
            // hang-ups without being asked.
            slot = {watch(ctx, read, write), read, write};
        }
    }
}

void SelectDispatcher::processReady() {
    for (int32_t i = 0; i < connectionCount(); ++i) {
        if (!context(i).isFree()) {
            processContext(i);
        }
    }
}

void SelectDispatcher::processContext(int32_t index) {
    SessionContextImpl& ctx = context(index);
    const Watch& slot = _watches[static_cast<size_t>(index)];
    uint32_t flags = ctx.flags();
    // Tested again because a close may have been requested while the worker was waiting in poll().
    if (flags & SessionContextImpl::CLOSE) {
        endConnection(ctx, ctx.closeReason());
        return;
    }
    if (slot.index < 0) {
        return; // bound after this round's sets were built
    }
    const short revents = _polls[static_cast<size_t>(slot.index)].revents;
    const SocketHandle socket = ctx.channel()->getSocket();
    if (flags & SessionContextImpl::CONNECTING) {
        if (revents & (POLLOUT | POLLERR | POLLHUP)) {
            // A failed connect shows as writable too: only a clear pending error means connected.
            const int32_t error = SocketApiWrapper::getSocketError(socket);
            // A clear error together with POLLOUT completes the connect, and a pending error fails
            // it. A hang-up with neither changes nothing, so the context is watched again next
            // round.
            if (error == 0 && (revents & POLLOUT)) {
                ctx.connectCompleted();
            } else if (error != 0) {
                failConnect(ctx, reasonOfSocketError(error));
            }
        }
        return;
    }
    if (revents & POLLNVAL) {
        endConnection(ctx, CLOSE_PEER_CLOSED);
        return;
    }
    if (revents & POLLERR) {
        debugPrint("Set in Error FD_SET\n");
        endConnection(ctx, reasonOfSocketError(SocketApiWrapper::getSocketError(socket)));
        return;
    }
    // A hang-up counts as readable, so that bytes still in the socket are read before the end of
    // the stream shows as 0.
    if (slot.read && (revents & (POLLIN | POLLHUP))) {
        // The slot holds the interest at the time the list was built, the flags the interest after
        // the wait. If READ was withdrawn in between, the connection ends with a reason of its
        // own.
        if (!(flags & SessionContextImpl::READ)) {
            debugPrint("Context isn't interest to read. But it intends to read... Now close socket.\n");
            endConnection(ctx, CLOSE_READABLE_WITHOUT_INTEREST);
            return;
        }
        const int32_t n = ctx.readChannel();
        if (n < 0 && SocketApiWrapper::lastError() == WSAEWOULDBLOCK) {
            debugPrint("Select returns but read would block.\n");
            return;
        }
        if (n <= 0) {
            debugPrint("[READ] Socket closed...\n");
            endConnection(ctx, CLOSE_PEER_CLOSED);
            return;
        }
    }
    if (slot.write && (revents & POLLOUT)) {
        // Read afresh rather than from the earlier copy, because the flag can have changed since,
        // for instance during the read above.
        if (!ctx.hasFlag(SessionContextImpl::WRITE)) {
            debugPrint("Context isn't interest to write. But it intends to write... Now close socket.\n");
            endConnection(ctx, CLOSE_WRITABLE_WITHOUT_INTEREST);
            return;
        }
        if (!ctx.writeChannel()) {
            // A full socket buffer is no failure: the connection stays, and the next round that
            // finds it writable tries again.
            if (SocketApiWrapper::lastError() == WSAEWOULDBLOCK) {
                debugPrint("Select returns but write would block.\n");
                return;
            }
            debugPrint("[WRITE] Socket closed...\n");
            endConnection(ctx, CLOSE_PEER_CLOSED);
        }
    }
}

void SelectDispatcher::checkConnectTimeouts() {
    const uint32_t now = platform::sys::getTickCount();
    // Seconds become milliseconds: a time-out of 30 gives 30000, so a connect fails after 30001 ms
    // but not at exactly 30000.
    const uint32_t limit = static_cast<uint32_t>(_connectTimeout) * 1000u;
    for (int32_t i = 0; i < connectionCount(); ++i) {
        SessionContextImpl& ctx = context(i);
        if (!ctx.isFree() && ctx.hasFlag(SessionContextImpl::CONNECTING) &&
            platform::sys::ticksSince(ctx.connectStart(), now) > limit) {
            failConnect(ctx, CLOSE_HOST_NOT_FOUND);
        }
    }
}

void SelectDispatcher::checkIdleTimeouts() {
    const uint32_t now = platform::sys::getTickCount();
    const uint32_t limit = static_cast<uint32_t>(_idleTimeout) * 1000u;
    for (int32_t i = 0; i < connectionCount(); ++i) {
        SessionContextImpl& ctx = context(i);
        if (!ctx.isFree() && ctx.channel() && ctx.isIdleTimerArmed() &&
            platform::sys::ticksSince(ctx.armedTime(), now) > limit) {
            // Unlike the connect check, this asks the context to close and does not release it
            // here.
            ctx.close(CLOSE_INVALID_HEADER);
        }
    }
}

void SelectDispatcher::closeAll(int32_t reason) {
    for (int32_t i = 0; i < connectionCount(); ++i) {
        SessionContextImpl& ctx = context(i);
        // Freed contexts are skipped, so a second call, such as onStop() after a failed round,
        // does not report an end twice.
        if (!ctx.isFree() && ctx.channel()) {
            endConnection(ctx, reason);
        }
    }
}

void SelectDispatcher::endConnection(SessionContextImpl& context, int32_t reason) {
    // The context is told while it is still bound to its session. Releasing it first would let
    // registerSession() give it to another session. No contexts mutex is held during the call.
    context.closed(reason);
    releaseContext(context);
}

void SelectDispatcher::failConnect(SessionContextImpl& context, int32_t reason) {
    context.connectFailed(reason);
    releaseContext(context);
}

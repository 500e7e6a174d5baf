/*
 * Starts and stops the worker, and pairs a session with a free channel and context.
 * registerSession() takes both under one lock, so two callers cannot get the same context, and
 * releaseContext() takes that lock to give one back. The subclass supplies the channels and the
 * worker.
 */
#include "protocol/session/Dispatcher.h"

#include "basekit/DebugOutput.h"
#include "protocol/session/NonBlockingSocketChannel.h"
#include "protocol/session/Session.h"

Dispatcher::Dispatcher(int32_t connectionCount)
    : _connectionCount(connectionCount),
      _contexts(new SessionContextImpl[static_cast<size_t>(connectionCount)]) {}

Dispatcher::~Dispatcher() = default;

void Dispatcher::start() {
    if (!_started) {
        implStart();
        _started = true;
    }
}

void Dispatcher::stop() {
    if (_started) {
        implStop();
        // Comes after implStop(), so that no worker round is still using a context when it is
        // released here.
        for (int32_t i = 0; i < _connectionCount; ++i) {
            _contexts[static_cast<size_t>(i)].release();
        }
        _started = false;
    }
}

bool Dispatcher::registerSession(Session& session) {
    MutexLock guard(_contextsMutex);
    NonBlockingSocketChannel* channel = acquireChannel();
    if (!channel) {
        debugPrint("socket is NULL. it needs to increase Dispatchers connection count..\n");
        return false;
    }
    SessionContextImpl* free = acquireContext();
    if (!free) {
        debugPrint("contextImpl is NULL. it needs to increase Dispatchers connection count..\n");
        // The channel is already open by now, so it is closed again to leave it for a later
        // registration.
        channel->close();
        return false;
    }
    free->bind(channel, this, &session);
    session.setContext(free);
    return true;
}

SessionContextImpl* Dispatcher::acquireContext() {
    for (int32_t i = 0; i < _connectionCount; ++i) {
        if (_contexts[static_cast<size_t>(i)].isFree()) {
            return &_contexts[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

void Dispatcher::releaseContext(SessionContextImpl& context) {
    MutexLock guard(_contextsMutex);
    context.release();
}

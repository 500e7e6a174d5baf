#pragma once

#include <cstdint>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "protocol/session/SessionContextImpl.h"

class NonBlockingSocketChannel;
class Session;

// Owns a fixed set of connection contexts and serves their sessions' requests on a worker of its own.
// Lock order: contextsMutex before any context mutex.
class Dispatcher {
public:
    explicit Dispatcher(int32_t connectionCount);
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    virtual ~Dispatcher();

    // Idempotent. A stopped dispatcher may be started again.
    void start();
    // Stops the worker (which reports reason 201 to every bound session) and frees every context.
    void stop();
    bool isStarted() const { return _started; }

    // Binds a free channel and context to the session and hands it the context. False, with a debug line,
    // when none is free; the session must not connect then.
    bool registerSession(Session& session);

    // A context's requests, from any thread: they wake the worker.
    virtual void connectRequested(SessionContextImpl& context) = 0;
    virtual void closeRequested(SessionContextImpl& context) = 0;

    int32_t connectionCount() const { return _connectionCount; }
    int32_t contextCount() const { return _connectionCount; }

protected:
    virtual NonBlockingSocketChannel* acquireChannel() = 0;
    virtual void implStart() = 0;
    virtual void implStop() = 0;

    // The first free context in array order, or null.
    SessionContextImpl* acquireContext();
    SessionContextImpl& context(int32_t index) { return _contexts[static_cast<size_t>(index)]; }
    // Frees a context under contextsMutex (the worker, after a connection ended).
    void releaseContext(SessionContextImpl& context);

    Mutex _countersMutex;

private:
    bool _started = false;
    int32_t _connectionCount;
    std::unique_ptr<SessionContextImpl[]> _contexts;
    Mutex _contextsMutex;
};

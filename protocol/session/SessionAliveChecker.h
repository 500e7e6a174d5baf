#pragma once

#include <cstdint>
#include <set>

#include "basekit/thread/Condition.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/LoopingThread.h"

class CommonSession;

// The process-wide thread that, once a second, asks silent recorders whether they are alive and closes a
// session whose recorder has sent nothing for four minutes, or whose login has no answer within
// kLoginBoundMs of the connection. It runs while session objects exist and is paused while none is logging
// in or logged in. Lock order: its mutex before any context mutex.
class SessionAliveChecker : public LoopingThread {
public:
    static constexpr uint32_t kPassIntervalMs = 1000;
    static constexpr uint32_t kRequestAfterMs = 120000;
    static constexpr uint32_t kCloseAfterMs = 240000;
    static constexpr uint32_t kOldStyleRequestMs = 20000;
    static constexpr uint32_t kLoginBoundMs = 10000;
    static constexpr int32_t kCloseReason = 312;

    static SessionAliveChecker& instance();

    // A session joins once its connection is made and leaves when it is disconnected.
    void add(CommonSession& session);
    void remove(CommonSession& session);
    bool contains(CommonSession& session);

    // One pass over the sessions, at the tick clock's current time.
    void checkSessions();

    void stop() override;

    // The process-wide count of session objects: the first starts the thread, the last stops it.
    static void sessionCreated();
    static void sessionDestroyed();

protected:
    void onStart() override;
    void runOnce() override;
    void onStop() override;

private:
    SessionAliveChecker();
    void checkSession(CommonSession& session);

    Mutex _mutex;
    Condition _sleep{_mutex};
    std::set<CommonSession*> _sessions;
};

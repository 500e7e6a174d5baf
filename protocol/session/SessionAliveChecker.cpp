/*
 * Watches the registered sessions from one shared thread, asking silent ones for a sign of life
 * and closing those that stay silent too long. The thread runs while at least one session exists
 * and pauses while none is registered. The set of sessions and the sleep between passes are both
 * guarded by _mutex, which is held for a whole pass, so a remove() from another thread waits until
 * the pass is over.
 */
#include "protocol/session/SessionAliveChecker.h"

#include <vector>

#include "basekit/DebugOutput.h"
#include "platform/sys/TickClock.h"
#include "protocol/session/CommonSession.h"
#include "protocol/session/SendQueueOverflowException.h"

namespace {
struct SessionCount {
    Mutex mutex;
    int32_t count = 0;
};

SessionCount& sessionCount() {
    static SessionCount counter;
    return counter;
}
} // namespace

SessionAliveChecker::SessionAliveChecker() : LoopingThread("SessionAliveChecker", 1, 2) {}

SessionAliveChecker& SessionAliveChecker::instance() {
    static SessionAliveChecker checker;
    return checker;
}

void SessionAliveChecker::sessionCreated() {
    SessionCount& counter = sessionCount();
    MutexLock guard(counter.mutex);
    // Only the step from 0 to 1 starts the thread; later sessions just raise the count.
    if (counter.count++ == 0) {
        instance().start();
    }
}

void SessionAliveChecker::sessionDestroyed() {
    SessionCount& counter = sessionCount();
    MutexLock guard(counter.mutex);
    if (counter.count > 0 && --counter.count == 0) {
        instance().stop();
        // Joined with the counter still locked, so a session created meanwhile waits and starts
        // the thread only after the old run has ended.
        instance().join();
    }
}

void SessionAliveChecker::add(CommonSession& session) {
    MutexLock guard(_mutex);
    // Adding a session that is already in the set changes nothing and does not resume the thread
    // again.
    if (_sessions.insert(&session).second) {
        resume();
    }
}

void SessionAliveChecker::remove(CommonSession& session) {
    MutexLock guard(_mutex);
    _sessions.erase(&session);
    if (_sessions.empty()) {
        pause();
    }
}

bool SessionAliveChecker::contains(CommonSession& session) {
    MutexLock guard(_mutex);
    return _sessions.count(&session) != 0;
}

void SessionAliveChecker::onStart() {
    MutexLock guard(_mutex);
    if (_sessions.empty()) {
        pause();
    }
}

void SessionAliveChecker::runOnce() {
    checkSessions();
    MutexLock guard(_mutex);
    // stop() sets its request before it notifies under this mutex, so the notification cannot slip
    // in between this test and the wait.
    if (!isStopRequested()) {
        _sleep.waitTimeout(kPassIntervalMs);
    }
}

void SessionAliveChecker::stop() {
    LoopingThread::stop();
    MutexLock guard(_mutex);
    _sleep.notify();
}

void SessionAliveChecker::onStop() {
    MutexLock guard(_mutex);
    _sessions.clear();
}

void SessionAliveChecker::checkSessions() {
    MutexLock guard(_mutex);
    // A close may end a session at once and take it out of the set during the pass.
    const std::vector<CommonSession*> sessions(_sessions.begin(), _sessions.end());
    try {
        for (CommonSession* session : sessions) {
            // Looks the pointer up in the live set before using it, because an earlier close in
            // this pass may have removed that session.
            if (_sessions.count(session) != 0) {
                checkSession(*session);
            }
        }
    } catch (const SendQueueOverflowException&) {
        // The urgent lane is full: the remaining sessions wait for the next pass.
    }
}

void SessionAliveChecker::checkSession(CommonSession& session) {
    const uint32_t now = platform::sys::getTickCount();
    // A session still logging in is judged by its login time alone and gets no alive checks.
    if (session.getState() == ConnectionState::CONNECTING) {
        if (platform::sys::ticksSince(session.getLoginStartTick(), now) > kLoginBoundMs) {
            session.close(kCloseReason);
            debugPrint("REMOTE : LOGIN NO RESPONSE, DISCONNECT BY FORCE");
        }
        return;
    }
    const uint32_t silence = platform::sys::ticksSince(session.getLastReceiveTick(), now);
    // Silence up to kRequestAfterMs needs nothing. Beyond that, up to and including kCloseAfterMs,
    // a request goes out, but only if nothing was sent for kRequestAfterMs either, which spaces
    // the requests out. Longer silence closes the session.
    if (silence > kRequestAfterMs) {
        if (silence <= kCloseAfterMs) {
            if (platform::sys::ticksSince(session.getLastSendTick(), now) > kRequestAfterMs) {
                session.sendAliveCheck(false);
            }
        } else {
            // Read again, so that a session already disconnecting or disconnected is not closed a
            // second time.
            const ConnectionState state = session.getState();
            if (state == ConnectionState::CONNECTING || state == ConnectionState::CONNECTED) {
                session.close(kCloseReason);
                debugPrint("REMOTE : SESSION NO RESPONSE, DISCONNECT BY FORCE");
            }
        }
    }
    // Without the new alive check, a quiet sending side is enough for a request, however recently
    // something was received.
    if (!session.hasNewAliveCheck() && session.getState() == ConnectionState::CONNECTED &&
        platform::sys::ticksSince(session.getLastSendTick(), now) > kOldStyleRequestMs) {
        session.sendAliveCheck(false);
    }
}

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What the control keeps about its live sessions to reconnect lost sites. A site is lost when a session of
// it logged in and then closed, and stays lost while the attempts to reach it again fail; a first
// connection that never logged in is no lost site. An attempt begins no sooner than kPause after the one
// before it for the same site, so a site that fails at once is never asked in a tight loop. Ticks are
// 32-bit milliseconds compared across their wrap.
class LiveReconnection {
public:
    static constexpr uint32_t kPause = 2000;

    // A session was opened at the tick; again: to reach a lost site.
    void opened(int32_t handle, uint32_t now, bool again);
    void loggedIn(int32_t handle);
    // The host closes the session, or all of them: their closes end their sites, also one that the client
    // has seen already and not yet reported.
    void closing(int32_t handle);
    void closingAll();

    struct Closed {
        bool loggedIn = false;
        bool lost = false;      // logged in, or an attempt for a lost site; not when the host closed it
        bool requested = false; // the host closed it
        uint32_t due = 0;       // the earliest tick of the site's next attempt
    };
    // The session closed: what it was; it is forgotten.
    Closed closed(int32_t handle);

    // A lost site (by the handle of its last session) waits until the tick for its next attempt.
    void wait(int32_t handle, uint32_t due);
    // The waiting sites whose time has come, in the order they began waiting; each waits for its attempt
    // to begin.
    std::vector<int32_t> takeDue(uint32_t now);
    // Milliseconds until the next waiting site is due; none while nothing waits for its time.
    std::optional<uint32_t> nextDue(uint32_t now) const;
    // The attempt of a due site begins; false when the site does not wait for it (dropped meanwhile).
    bool attempt(int32_t handle);
    // Ends a site's wait, due or not; false when it did not wait.
    bool drop(int32_t handle);
    std::vector<int32_t> waiting() const;
    void clear();

private:
    struct Session {
        uint32_t opened = 0;
        bool again = false;
        bool loggedIn = false;
        bool requested = false;
    };
    struct Waiting {
        int32_t handle;
        uint32_t due;
        bool taken; // due, its attempt not begun yet
    };
    std::map<int32_t, Session> _sessions;
    std::vector<Waiting> _waiting;
};

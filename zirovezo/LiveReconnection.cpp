/*
 * Decides whether and when a closed live session is tried again. A session is tracked from
 * opened() to closed(), whose answer tells the caller whether to retry and from which tick; wait()
 * then queues the handle, takeDue() hands it out once its time comes, and attempt() confirms it is
 * still wanted.
 */
#include "zirovezo/LiveReconnection.h"

#include <algorithm>

namespace {
// True once the tick has reached the moment, across the counter's wrap.
bool reached(uint32_t now, uint32_t moment) {
    // With now 5 and moment 0xFFFFFFFB the difference is 10, so the moment has passed. This holds
    // while the two lie less than 2^31 ticks apart.
    return static_cast<int32_t>(now - moment) >= 0;
}
} // namespace

void LiveReconnection::opened(int32_t handle, uint32_t now, bool again) {
    _sessions[handle] = {now, again};
}

void LiveReconnection::loggedIn(int32_t handle) {
    if (const auto found = _sessions.find(handle); found != _sessions.end()) {
        found->second.loggedIn = true;
    }
}

void LiveReconnection::closing(int32_t handle) {
    if (const auto found = _sessions.find(handle); found != _sessions.end()) {
        found->second.requested = true;
    }
}

void LiveReconnection::closingAll() {
    for (auto& [handle, session] : _sessions) {
        session.requested = true;
    }
}

LiveReconnection::Closed LiveReconnection::closed(int32_t handle) {
    const auto found = _sessions.find(handle);
    if (found == _sessions.end()) {
        return {};
    }
    const Session session = found->second;
    _sessions.erase(found);
    // A retry needs a close nobody requested, and a session that had logged in or was itself a
    // retry, so a first attempt that never logs in is not repeated. The pause counts from the
    // opening, so a long session is due at once.
    return {session.loggedIn, !session.requested && (session.loggedIn || session.again), session.requested,
            session.opened + kPause};
}

void LiveReconnection::wait(int32_t handle, uint32_t due) {
    // Dropping first keeps one entry per handle and cancels an earlier handout.
    drop(handle);
    _waiting.push_back({handle, due, false});
}

std::vector<int32_t> LiveReconnection::takeDue(uint32_t now) {
    std::vector<int32_t> due;
    for (Waiting& each : _waiting) {
        if (!each.taken && reached(now, each.due)) {
            // The entry stays, marked, so it is not handed out twice and can still be dropped
            // before the attempt.
            each.taken = true;
            due.push_back(each.handle);
        }
    }
    return due;
}

std::optional<uint32_t> LiveReconnection::nextDue(uint32_t now) const {
    std::optional<uint32_t> next;
    for (const Waiting& each : _waiting) {
        if (each.taken) {
            continue;
        }
        const uint32_t left = reached(now, each.due) ? 0 : each.due - now;
        if (!next || left < *next) {
            next = left;
        }
    }
    return next;
}

bool LiveReconnection::attempt(int32_t handle) {
    // False means the handle was dropped or queued anew since takeDue().
    return std::erase_if(_waiting,
                         [&](const Waiting& each) { return each.handle == handle && each.taken; }) != 0;
}

bool LiveReconnection::drop(int32_t handle) {
    return std::erase_if(_waiting, [&](const Waiting& each) { return each.handle == handle; }) != 0;
}

std::vector<int32_t> LiveReconnection::waiting() const {
    std::vector<int32_t> handles;
    for (const Waiting& each : _waiting) {
        handles.push_back(each.handle);
    }
    return handles;
}

void LiveReconnection::clear() {
    _sessions.clear();
    _waiting.clear();
}

/*
 * Keeps an event as an eventfd counter that starts at 0 and is raised by each set, which makes the
 * descriptor readable for any number of waiters.
 */
#include "platform/net/WakeEvent.h"

#include "platform/net/PollDeadline.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::net {

WakeEvent::WakeEvent() : _fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // After this throw the destructor does not run, so it can close the descriptor without a
    // check.
    if (_fd < 0)
        throw std::runtime_error("eventfd failed");
}

WakeEvent::~WakeEvent() {
    close(_fd);
}

void WakeEvent::set() {
    // The counter is never read, so the descriptor stays readable for good.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(_fd, &one, sizeof one);
}

bool WakeEvent::isSet() const {
    return wait(0);
}

bool WakeEvent::wait(int milliseconds) const {
    PollDeadline deadline(milliseconds);
    pollfd entry{_fd, POLLIN, 0};
    int ready = 0;
    // A signal restarts poll with the time that is left; a wait of 0 still looks once.
    while ((ready = poll(&entry, 1, deadline.remaining())) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

} // namespace platform::net

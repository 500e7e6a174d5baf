/*
 * Turns the kernel's routing notices into one answer for a waiting thread. The constructor
 * subscribes the socket to IPv4 address changes; each round of a wait then checks the stop event,
 * empties the socket and only after that sleeps in poll on both descriptors. Waking up is not a
 * result in itself: the next round finds out what happened.
 */
#include "platform/net/AddressChangeWatch.h"

#include "platform/net/PollDeadline.h"

#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

AddressChangeWatch::AddressChangeWatch()
    : _fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE)) {
    if (_fd < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Without this group the socket would open and bind but be sent no address notices.
    local.nl_groups = RTMGRP_IPV4_IFADDR;
    if (bind(_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(_fd);
        _fd = -1;
    }
}

AddressChangeWatch::~AddressChangeWatch() {
    if (_fd >= 0)
        close(_fd);
}

// Reads until EAGAIN, which the non-blocking socket makes possible, so a burst of notices is
// folded into one true. A change seen before a read error is still returned, and the caller looks
// at it before the failure.
bool AddressChangeWatch::drain(bool& failed) {
    alignas(nlmsghdr) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t length = recv(_fd, buffer, sizeof buffer, 0);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            // Lost notices still mean that something changed.
            if (errno == ENOBUFS)
                changed = true;
            else if (errno != EAGAIN)
                failed = true;
            return changed;
        }
        int left = static_cast<int>(length);
        for (const auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == RTM_NEWADDR || header->nlmsg_type == RTM_DELADDR)
                changed = true;
        }
    }
}

AddressChangeWatch::Wait AddressChangeWatch::wait(int milliseconds, const WakeEvent& stop) {
    if (_fd < 0)
        return Wait::Failed;
    PollDeadline deadline(milliseconds);
    for (;;) {
        // Stop is tested before the socket, so it wins when an address change is waiting as well.
        if (stop.isSet())
            return Wait::Stopped;
        bool failed = false;
        if (drain(failed))
            return Wait::Changed;
        if (failed)
            return Wait::Failed;
        pollfd entries[2] = {{stop.fd(), POLLIN, 0}, {_fd, POLLIN, 0}};
        const int ready = poll(entries, 2, deadline.remaining());
        if (ready < 0 && errno != EINTR)
            return Wait::Failed;
        if (ready == 0)
            return Wait::TimedOut;
    }
}

} // namespace platform::net

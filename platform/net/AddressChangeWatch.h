#pragma once

#include "platform/net/WakeEvent.h"

namespace platform::net {

// Notices of changes to the computer's IPv4 addresses, from a routing netlink socket opened in the
// network namespace of the thread that constructs the watch.
class AddressChangeWatch {
public:
    AddressChangeWatch();
    ~AddressChangeWatch();
    AddressChangeWatch(const AddressChangeWatch&) = delete;
    AddressChangeWatch& operator=(const AddressChangeWatch&) = delete;

    // False when the system refused the socket; every wait then fails.
    bool ok() const { return _fd >= 0; }

    enum class Wait { Changed, Stopped, TimedOut, Failed };
    // Waits for an address to be added or removed, for the stop event, or for the time to pass.
    // Notices that arrived before the call count as well.
    Wait wait(int milliseconds, const WakeEvent& stop);

private:
    // Reads every notice waiting on the socket; true when one of them is an address change.
    bool drain(bool& failed);

    int _fd;
};

} // namespace platform::net

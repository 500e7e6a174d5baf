#pragma once

#include <string>
#include <vector>

// A network namespace of the test's own for the calling thread (and the threads it starts), with its
// loopback up; the thread returns to its earlier namespace when the object goes. Needs the right to
// create namespaces: where it is refused, available() is false and the test skips.
class PrivateNetwork {
public:
    PrivateNetwork();
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool available() const { return _available; }

    // Runs the "ip" tool inside the namespace with these arguments; true when it succeeded.
    bool ip(const std::vector<std::string>& arguments) const;
    // Adds an Ethernet adapter that leads nowhere (a bridge without ports) with the hardware address and,
    // when given, an address "a.b.c.d/len".
    bool addEthernetAdapter(const std::string& name, const std::string& mac,
                            const std::string& address = {}) const;

private:
    int _previous = -1;
    bool _available = false;
};

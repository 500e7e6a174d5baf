#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/net/PrivateNetwork.h"

// A real discovery daemon for the calling thread: a network namespace of its own that holds only lo, a
// message bus on a configuration of the test's own (DBUS_SYSTEM_BUS_ADDRESS points this process and the
// daemons at it), and the discovery daemon confined to lo without IPv6, in a mount namespace of its own with
// a private /run (its pid file and socket live there). Nothing can leave the namespace. Where namespaces, mounts or the daemons are
// refused, available() is false and reason() says why.
class DiscoveryDaemons {
public:
    DiscoveryDaemons();
    ~DiscoveryDaemons();
    DiscoveryDaemons(const DiscoveryDaemons&) = delete;
    DiscoveryDaemons& operator=(const DiscoveryDaemons&) = delete;

    bool available() const { return _available; }
    const std::string& reason() const { return _reason; }

    // A running publisher: an address record or a service, withdrawn when it ends.
    class Publisher {
    public:
        // The publisher's pid and the read end of its output, kept open while it runs.
        Publisher(int pid, int output) : _pid(pid), _output(output) {}
        ~Publisher();
        Publisher(const Publisher&) = delete;
        Publisher& operator=(const Publisher&) = delete;
        // Ends the publisher; its records are withdrawn.
        void kill();

    private:
        int _pid;
        int _output;
    };

    // Publishes the host name's IPv4 address; null when the daemon did not establish it.
    std::unique_ptr<Publisher> publishAddress(const std::string& host, const std::string& address);
    // Publishes a service of the type on the host and port with the TXT items; null when not established.
    std::unique_ptr<Publisher> publishService(const std::string& name, const std::string& type,
                                              const std::string& host, int port,
                                              const std::vector<std::string>& txt);

private:
    bool startBus();
    bool startDaemon();
    std::unique_ptr<Publisher> publish(const std::vector<std::string>& arguments);

    PrivateNetwork _network;
    TempDir _folder;
    // Each daemon's pid and the read end of its output.
    int _bus = -1;
    int _busOutput = -1;
    int _daemon = -1;
    int _daemonOutput = -1;
    bool _available = false;
    std::string _reason;
};

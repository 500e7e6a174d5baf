#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recorder's event announcements: UDP datagrams sent from a chosen loopback address (127.0.0.1,
// 127.0.0.2, ...) to a port of 127.0.0.1.
class EventSender {
public:
    // Binds to the address at any port; throws std::runtime_error when it cannot.
    explicit EventSender(const std::string& fromAddress = "127.0.0.1");
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;
    ~EventSender();

    // The eleven fields of an event datagram joined by single commas: recorder name, event type, event
    // number, an unused field, title, channel, packed date, packed time, site address, site port, MAC.
    static std::string datagram(const std::vector<std::string>& fields);

    // One datagram of exactly these bytes; false when the system refused it.
    bool send(uint16_t port, const std::string& bytes);

private:
    int _socket = -1;
};

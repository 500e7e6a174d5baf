#pragma once

#include <cstdint>
#include <netinet/in.h>

// A dotted IPv4 address ("192.168.0.1") in network order; false for any other text (null included).
bool parseDottedAddress(const char* text, in_addr& address);

// A dotted address as it stands, else the first IPv4 address a look-up of the host name yields.
// Answers 0, or the socket error code of the failed look-up; the address is untouched on failure.
int32_t resolveIpv4Host(const char* host, in_addr& address);

// The IPv4 socket address of an address in network order and a port in host order.
sockaddr_in ipv4SocketAddress(const in_addr& address, uint16_t port);

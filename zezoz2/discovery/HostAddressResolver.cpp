/*
 * Looks up one host name's IPv4 address through Avahi without a thread of its own. The constructor
 * chains poll, client and resolver, each needing the one before, and the caller then repeats
 * step(), inside which Avahi runs the callbacks. They write the outcome straight into the resolver
 * object through a raw pointer.
 */
#include "zezoz2/discovery/HostAddressResolver.h"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include "basekit/DebugOutput.h"

struct HostAddressResolver::Callbacks {
    static void client(AvahiClient*, AvahiClientState state, void* user) {
        if (state == AVAHI_CLIENT_FAILURE) {
            static_cast<HostAddressResolver*>(user)->_finished = true;
        }
    }

    static void resolved(AvahiHostNameResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char*, const AvahiAddress* address, AvahiLookupResultFlags, void* user) {
        auto* self = static_cast<HostAddressResolver*>(user);
        self->_finished = true;
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            // Passing the printed text through numericAddress() leaves _address empty for anything
            // but an IPv4 address.
            self->_address = numericAddress(text);
        }
    }
};

std::string HostAddressResolver::numericAddress(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) != 1) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

HostAddressResolver::HostAddressResolver(const std::string& host, uint32_t interfaceIndex) {
    _poll = avahi_simple_poll_new();
    int error = 0;
    if (_poll) {
        _client = avahi_client_new(avahi_simple_poll_get(_poll), static_cast<AvahiClientFlags>(0),
                                   Callbacks::client, this, &error);
    }
    if (_client) {
        _resolver = avahi_host_name_resolver_new(_client, static_cast<AvahiIfIndex>(interfaceIndex),
                                                 AVAHI_PROTO_INET, host.c_str(), AVAHI_PROTO_INET,
                                                 static_cast<AvahiLookupFlags>(0), Callbacks::resolved, this);
    }
    // A failure at any link of the chain ends here without a resolver; marking the look-up
    // finished keeps step() from iterating a null poll.
    if (!_resolver) {
        debugPrintln("HOST RESOLVER: %s", avahi_strerror(_client ? avahi_client_errno(_client) : error));
        _finished = true;
    }
}

HostAddressResolver::~HostAddressResolver() {
    // Reverse order of creation: freeing the client also frees resolvers still attached to it, and
    // both use the poll.
    if (_resolver) {
        avahi_host_name_resolver_free(_resolver);
    }
    if (_client) {
        avahi_client_free(_client);
    }
    if (_poll) {
        avahi_simple_poll_free(_poll);
    }
}

bool HostAddressResolver::step(int32_t milliseconds) {
    // A time-out returns 0 and leaves the look-up open; an error or a quit is non-zero and ends
    // it.
    if (!_finished && avahi_simple_poll_iterate(_poll, milliseconds) != 0) {
        _finished = true;
    }
    return _finished;
}


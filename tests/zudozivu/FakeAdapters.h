/*
 * Builds an AdapterInfo from plain values; the description also serves as the name, and an empty
 * address leaves the address list empty instead of adding a blank entry.
 */
#pragma once

#include "platform/net/NetworkAdapters.h"

#include <string>
#include <vector>

// An adapter as the system's list would give it.
inline platform::net::AdapterInfo fakeAdapter(uint32_t type, std::vector<uint8_t> mac,
                                              const std::string& address,
                                              const std::string& description = "adapter") {
    platform::net::AdapterInfo adapter;
    adapter.name = adapter.description = description;
    adapter.type = type;
    adapter.hardwareAddress = std::move(mac);
    if (!address.empty())
        adapter.addresses.push_back({address, "255.255.255.0"});
    return adapter;
}

#pragma once

#include <vector>

class ZeroconfService;

// Told which announced recorders appeared and which went away. The lists are lent for the call; the added
// services stay alive afterwards, the removed ones are freed right after it.
class IZeroconfServiceBrowserListener {
public:
    virtual ~IZeroconfServiceBrowserListener() = default;
    virtual void servicesAdded(const std::vector<ZeroconfService*>& services) = 0;
    virtual void servicesRemoved(const std::vector<ZeroconfService*>& services) = 0;
};

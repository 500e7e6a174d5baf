#pragma once

#include <cstdint>

// Told after a batch of settings changes which groups changed (kSetupGroup... bits).
class ISetupListener {
public:
    virtual ~ISetupListener() = default;
    virtual void onSetupChanged(int32_t groups) = 0;
};

#pragma once

#include <cstdint>

// Abilities that the format version of a storage grants.
enum class VazavaAbility : uint32_t {
    BootTime = 1,
    Logging = 2,
    Journaling = 5,
    SingleTrackList = 6,
};

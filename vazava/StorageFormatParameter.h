#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "basekit/UniqueID.h"
#include "vazava/pager/RecorderType.h"
#include "vazava/pager/SuperBlockFlags.h"

// What a storage is formatted with.
struct StorageFormatParameter {
    static constexpr uint32_t DefaultPageSize = 524288;

    UniqueID repositoryID;
    uint32_t pageSize = DefaultPageSize;
    std::string description;
    RecorderType recorderType;
    SuperBlockFlags flags;
    // Written into the info track.
    std::map<std::string, std::string> info;
    // The fourth asks a disk storage to repartition its drive.
    bool options[4] = {false, false, false, false};
    std::string devicePath;
};

#pragma once

#include <cstdint>
#include <string>

// Who hears how an upload of files to a recorder goes: the viewer control. A started transfer ends with
// exactly one of sendCompleted or sendFailed.
class INetworkFileSenderListener {
public:
    virtual ~INetworkFileSenderListener() = default;

    virtual void sendStarted(int16_t handle, int32_t type, int32_t fileCount) = 0;
    // A file has gone out and more follow.
    virtual void sendProgress(int16_t handle, int32_t type, const std::string& name, int32_t fileCount,
                              int32_t filesSent) = 0;
    virtual void sendCompleted(int16_t handle, int32_t type) = 0;
    virtual void sendFailed(int16_t handle, int32_t type, bool cancelled) = 0;
};

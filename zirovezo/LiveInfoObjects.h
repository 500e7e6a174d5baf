#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Dispatch.h"

class RemoteSystemInfo;
struct DvrStatusRecord;

// A camera's state as the live road hands it to the host.
struct LiveCameraState {
    std::wstring title;
    int32_t status = 0;      // zrvCameraStatus
    int32_t covertLevel = 0; // zrvCovertLevel
    int16_t ptzModel = 0;
    bool ptzAvailable = false;
    bool voiceAvailable = false;
};

// The control's own info objects for the live events, each with one reference for the caller; null when
// one cannot be made.
IDispatch* newCameraInfoObject(const LiveCameraState& state);
IDispatch* newRemoteSystemInfoObject(const RemoteSystemInfo& info);
// Copies the record into a status object when it is one of the control's own; false for any other.
bool copyDvrStatus(IDispatch* object, const DvrStatusRecord& record);

/*
 * Holds a copy of a recorder's MAC address, video signal, device counts and description, which the
 * host reads through the getters. Until set() is called, the numbers are 0 and the description is
 * empty.
 */
#pragma once

#include <string>

#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// Declared only, since set() takes it by reference.
class RemoteSystemInfo;

// A copy of a recorder's system description, made by the control for the host.
class ComRemoteSystemInfo final : public InfoObject<ComRemoteSystemInfo, IComRemoteSystemInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IComRemoteSystemInfo>>& properties();

    void set(const RemoteSystemInfo& info);

    HRESULT get_VideoSignalType(int32_t* value) override;
    HRESULT get_MacAddress(BSTR* value) override;
    HRESULT get_CameraCount(int16_t* value) override;
    HRESULT get_AudioCount(int16_t* value) override;
    HRESULT get_SensorCount(int16_t* value) override;
    HRESULT get_AlarmCount(int16_t* value) override;
    HRESULT get_Description(BSTR* value) override;

private:
    uint8_t _mac[6] = {};
    uint32_t _videoSignal = 0;
    // One byte holds 0 to 255, which fits the getters' int16_t without turning negative.
    uint8_t _cameraCount = 0;
    uint8_t _audioCount = 0;
    uint8_t _spare = 0;
    uint8_t _sensorCount = 0;
    uint8_t _alarmCount = 0;
    std::string _description;  // narrow, at most 32 characters
};

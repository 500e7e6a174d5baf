#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One recorder or camera device known to the server.
class CIMSPIPDevice : public CIMSPDocument {
public:
    CIMSPIPDevice() : CIMSPDocument(u"Device") {}

    int64_t GetDeviceID() const { return deviceID_; }
    void SetDeviceID(int64_t value) { deviceID_ = value; }
    const std::u16string& GetDeviceName() const { return deviceName_; }
    void SetDeviceName(const std::u16string& value) { deviceName_ = value; }
    const std::u16string& GetManufacturerName() const { return manufacturerName_; }
    void SetManufacturerName(const std::u16string& value) { manufacturerName_ = value; }
    const std::u16string& GetModelName() const { return modelName_; }
    void SetModelName(const std::u16string& value) { modelName_ = value; }
    const std::u16string& GetAddress() const { return address_; }
    void SetAddress(const std::u16string& value) { address_ = value; }
    int32_t GetPort() const { return port_; }
    void SetPort(int32_t value) { port_ = value; }
    int32_t GetSearchPort() const { return searchPort_; }
    void SetSearchPort(int32_t value) { searchPort_ = value; }
    const std::u16string& GetLoginName() const { return loginName_; }
    void SetLoginName(const std::u16string& value) { loginName_ = value; }
    const std::u16string& GetPassword() const { return password_; }
    void SetPassword(const std::u16string& value) { password_ = value; }
    int32_t GetVideoInCount() const { return videoInCount_; }
    void SetVideoInCount(int32_t value) { videoInCount_ = value; }
    int32_t GetAudioInCount() const { return audioInCount_; }
    void SetAudioInCount(int32_t value) { audioInCount_ = value; }
    int32_t GetAudioOutCount() const { return audioOutCount_; }
    void SetAudioOutCount(int32_t value) { audioOutCount_ = value; }
    int32_t GetSensorCount() const { return sensorCount_; }
    void SetSensorCount(int32_t value) { sensorCount_ = value; }
    int32_t GetRelayCount() const { return relayCount_; }
    void SetRelayCount(int32_t value) { relayCount_ = value; }
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(const std::u16string& value) { description_ = value; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t deviceID_ = 0;
    std::u16string deviceName_;
    std::u16string manufacturerName_;
    std::u16string modelName_;
    std::u16string address_;
    int32_t port_ = 0;
    int32_t searchPort_ = 0;
    std::u16string loginName_;
    std::u16string password_;
    int32_t videoInCount_ = 0;
    int32_t audioInCount_ = 0;
    int32_t audioOutCount_ = 0;
    int32_t sensorCount_ = 0;
    int32_t relayCount_ = 0;
    std::u16string description_;
    bool enabled_ = false;
};

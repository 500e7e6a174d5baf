/*
 * Holds one device's identity, address, login and channel counts as plain values, and supplies the
 * field mapping for its base class. A caller either fills it through the setters and serializes
 * it, or deserializes a node and reads the getters. The setters check nothing, so the values go
 * out just as they were set.
 */
#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One recorder or camera device known to the server.
class CIMSPIPDevice : public CIMSPDocument {
public:
    // The root element is "Device", not the class name; a node of another name is ignored by
    // Deserialize. The base keeps only the pointer, which a string literal satisfies as it lives
    // as long as the program.
    CIMSPIPDevice() : CIMSPDocument(u"Device") {}

    int64_t GetDeviceID() const { return _deviceID; }
    void SetDeviceID(int64_t value) { _deviceID = value; }
    // The text getters return references into the object, so a later setter call or Deserialize
    // changes what they show; copy the text to keep it.
    const std::u16string& GetDeviceName() const { return _deviceName; }
    void SetDeviceName(const std::u16string& value) { _deviceName = value; }
    const std::u16string& GetManufacturerName() const { return _manufacturerName; }
    void SetManufacturerName(const std::u16string& value) { _manufacturerName = value; }
    const std::u16string& GetModelName() const { return _modelName; }
    void SetModelName(const std::u16string& value) { _modelName = value; }
    const std::u16string& GetAddress() const { return _address; }
    void SetAddress(const std::u16string& value) { _address = value; }
    // A plain 32-bit number, with no check here that it lies in the port range of 0 to 65535.
    int32_t GetPort() const { return _port; }
    void SetPort(int32_t value) { _port = value; }
    int32_t GetSearchPort() const { return _searchPort; }
    void SetSearchPort(int32_t value) { _searchPort = value; }
    const std::u16string& GetLoginName() const { return _loginName; }
    void SetLoginName(const std::u16string& value) { _loginName = value; }
    const std::u16string& GetPassword() const { return _password; }
    void SetPassword(const std::u16string& value) { _password = value; }
    // The counts are independent numbers; no list of channels stands behind them that would have
    // to agree.
    int32_t GetVideoInCount() const { return _videoInCount; }
    void SetVideoInCount(int32_t value) { _videoInCount = value; }
    int32_t GetAudioInCount() const { return _audioInCount; }
    void SetAudioInCount(int32_t value) { _audioInCount = value; }
    int32_t GetAudioOutCount() const { return _audioOutCount; }
    void SetAudioOutCount(int32_t value) { _audioOutCount = value; }
    int32_t GetSensorCount() const { return _sensorCount; }
    void SetSensorCount(int32_t value) { _sensorCount = value; }
    int32_t GetRelayCount() const { return _relayCount; }
    void SetRelayCount(int32_t value) { _relayCount = value; }
    const std::u16string& GetDescription() const { return _description; }
    void SetDescription(const std::u16string& value) { _description = value; }
    bool GetEnabled() const { return _enabled; }
    void SetEnabled(bool value) { _enabled = value; }

protected:
    // Called by the base class, which has already named the root node or checked its name.
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t _deviceID = 0;
    std::u16string _deviceName;
    std::u16string _manufacturerName;
    std::u16string _modelName;
    std::u16string _address;
    int32_t _port = 0;
    int32_t _searchPort = 0;
    std::u16string _loginName;
    std::u16string _password;
    int32_t _videoInCount = 0;
    int32_t _audioInCount = 0;
    int32_t _audioOutCount = 0;
    int32_t _sensorCount = 0;
    int32_t _relayCount = 0;
    std::u16string _description;
    // A new device counts as disabled until SetEnabled or a read field says otherwise.
    bool _enabled = false;
};

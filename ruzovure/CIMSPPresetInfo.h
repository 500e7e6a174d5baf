#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// A move of a device's camera to one of its PTZ presets.
class CIMSPPresetInfo : public CIMSPDocument {
public:
    CIMSPPresetInfo() : CIMSPDocument(u"PresetInfo") {}

    int64_t GetDeviceID() const { return _deviceID; }
    void SetDeviceID(int64_t value) { _deviceID = value; }
    int32_t GetNumber() const { return _number; }
    void SetNumber(int32_t value) { _number = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t _deviceID = 0;
    int32_t _number = 0;
};

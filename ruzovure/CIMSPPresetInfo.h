#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// A move of a device's camera to one of its PTZ presets.
class CIMSPPresetInfo : public CIMSPDocument {
public:
    CIMSPPresetInfo() : CIMSPDocument(u"PresetInfo") {}

    int64_t GetDeviceID() const { return deviceID_; }
    void SetDeviceID(int64_t value) { deviceID_ = value; }
    int32_t GetNumber() const { return number_; }
    void SetNumber(int32_t value) { number_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t deviceID_ = 0;
    int32_t number_ = 0;
};

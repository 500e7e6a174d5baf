#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// The device a lookup asks for.
class CIMSPTargetDevice : public CIMSPDocument {
public:
    CIMSPTargetDevice() : CIMSPDocument(u"TargetDevice") {}

    int64_t GetDeviceID() const { return deviceID_; }
    void SetDeviceID(int64_t value) { deviceID_ = value; }
    const std::u16string& GetAddress() const { return address_; }
    void SetAddress(const std::u16string& value) { address_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t deviceID_ = 0;
    std::u16string address_;
};

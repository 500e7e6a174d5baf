#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One event of a device, reported by its id or by its address.
class CIMSPEventInfo : public CIMSPDocument {
public:
    CIMSPEventInfo() : CIMSPDocument(u"EventInfo") {}

    int64_t GetDeviceID() const { return deviceID_; }
    void SetDeviceID(int64_t value) { deviceID_ = value; }
    const std::u16string& GetDeviceAddress() const { return deviceAddress_; }
    void SetDeviceAddress(const std::u16string& value) { deviceAddress_ = value; }
    const std::u16string& GetEventType() const { return eventType_; }
    void SetEventType(const std::u16string& value) { eventType_ = value; }
    const std::u16string& GetEventDateTime() const { return eventDateTime_; }
    void SetEventDateTime(const std::u16string& value) { eventDateTime_ = value; }
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(const std::u16string& value) { description_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t deviceID_ = 0;
    std::u16string deviceAddress_;
    std::u16string eventType_;
    std::u16string eventDateTime_;
    std::u16string description_;
};

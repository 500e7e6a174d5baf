/*
 * Holds one event as plain values and supplies the field mapping that its base class needs. The
 * base handles the root element and calls the two overrides with the node that holds the fields.
 */
#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One event of a device, reported by its id or by its address.
class CIMSPEventInfo : public CIMSPDocument {
public:
    // The root element's name: Deserialize leaves the event unchanged when the node is called
    // something else.
    CIMSPEventInfo() : CIMSPDocument(u"EventInfo") {}

    int64_t GetDeviceID() const { return _deviceID; }
    void SetDeviceID(int64_t value) { _deviceID = value; }
    const std::u16string& GetDeviceAddress() const { return _deviceAddress; }
    void SetDeviceAddress(const std::u16string& value) { _deviceAddress = value; }
    const std::u16string& GetEventType() const { return _eventType; }
    void SetEventType(const std::u16string& value) { _eventType = value; }
    // Kept as text; the class neither parses nor checks the date.
    const std::u16string& GetEventDateTime() const { return _eventDateTime; }
    void SetEventDateTime(const std::u16string& value) { _eventDateTime = value; }
    const std::u16string& GetDescription() const { return _description; }
    void SetDescription(const std::u16string& value) { _description = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t _deviceID = 0;
    std::u16string _deviceAddress;
    std::u16string _eventType;
    std::u16string _eventDateTime;
    std::u16string _description;
};

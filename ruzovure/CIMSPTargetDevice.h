/*
 * Serves as the request content of CIMSPProtocol::GetIPDevice, sent as XML. It can hold an id and
 * an address; CRuzovure::GetIPDevice sets the id to 0 and looks up by address.
 */
#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// The device a lookup asks for.
class CIMSPTargetDevice : public CIMSPDocument {
public:
    CIMSPTargetDevice() : CIMSPDocument(u"TargetDevice") {}

    int64_t GetDeviceID() const { return _deviceID; }
    void SetDeviceID(int64_t value) { _deviceID = value; }
    const std::u16string& GetAddress() const { return _address; }
    void SetAddress(const std::u16string& value) { _address = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t _deviceID = 0;
    std::u16string _address;
};

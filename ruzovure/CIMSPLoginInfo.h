#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One login: user name, password and the kind of client.
class CIMSPLoginInfo : public CIMSPDocument {
public:
    CIMSPLoginInfo() : CIMSPDocument(u"LoginInfo") {}

    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& value) { name_ = value; }
    const std::u16string& GetPassword() const { return password_; }
    void SetPassword(const std::u16string& value) { password_ = value; }
    const std::u16string& GetHostType() const { return hostType_; }
    void SetHostType(const std::u16string& value) { hostType_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    std::u16string name_;
    std::u16string password_;
    std::u16string hostType_;
};

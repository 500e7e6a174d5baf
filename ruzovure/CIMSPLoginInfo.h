/*
 * Carries login data from its setters to CIMSPProtocol::Login, which turns the object into XML
 * content. The getters return references into the object, so a later setter changes what a holder
 * sees. It does no locking: CRuzovure fills and sends its shared object under the login mutex.
 */
#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One login: user name, password and the kind of client.
class CIMSPLoginInfo : public CIMSPDocument {
public:
    CIMSPLoginInfo() : CIMSPDocument(u"LoginInfo") {}

    const std::u16string& GetName() const { return _name; }
    void SetName(const std::u16string& value) { _name = value; }
    const std::u16string& GetPassword() const { return _password; }
    void SetPassword(const std::u16string& value) { _password = value; }
    const std::u16string& GetHostType() const { return _hostType; }
    void SetHostType(const std::u16string& value) { _hostType = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    std::u16string _name;
    std::u16string _password;
    std::u16string _hostType;
};

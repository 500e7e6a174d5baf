#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One integration server the client may use.
class CIMSPServer : public CIMSPDocument {
public:
    CIMSPServer() : CIMSPDocument(u"Server") {}

    int64_t GetServerID() const { return serverID_; }
    void SetServerID(int64_t value) { serverID_ = value; }
    int32_t GetServerType() const { return serverType_; }
    void SetServerType(int32_t value) { serverType_ = value; }
    const std::u16string& GetAddress() const { return address_; }
    void SetAddress(const std::u16string& value) { address_ = value; }
    int32_t GetPort() const { return port_; }
    void SetPort(int32_t value) { port_ = value; }
    bool GetAlived() const { return alived_; }
    void SetAlived(bool value) { alived_ = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t serverID_ = 0;
    int32_t serverType_ = 0;
    std::u16string address_;
    int32_t port_ = 0;
    bool alived_ = false;
};

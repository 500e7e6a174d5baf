/*
 * Holds what a GetServers reply says about one server; CIMSPServers collects these objects as its
 * list elements. A fresh object has id, type and port 0 and counts as not alive.
 */
#pragma once

#include "CIMSPDocument.h"

#include <cstdint>
#include <string>

// One integration server the client may use.
class CIMSPServer : public CIMSPDocument {
public:
    // CIMSPList compares an element's root name with each node and skips nodes that differ, so
    // changing this name changes which entries are read.
    CIMSPServer() : CIMSPDocument(u"Server") {}

    int64_t GetServerID() const { return _serverID; }
    void SetServerID(int64_t value) { _serverID = value; }
    int32_t GetServerType() const { return _serverType; }
    void SetServerType(int32_t value) { _serverType = value; }
    const std::u16string& GetAddress() const { return _address; }
    void SetAddress(const std::u16string& value) { _address = value; }
    int32_t GetPort() const { return _port; }
    void SetPort(int32_t value) { _port = value; }
    bool GetAlived() const { return _alived; }
    void SetAlived(bool value) { _alived = value; }

protected:
    void WriteFields(CSerializationInfo& fields) const override;
    void ReadFields(const CSerializationInfo& fields) override;

private:
    int64_t _serverID = 0;
    int32_t _serverType = 0;
    std::u16string _address;
    int32_t _port = 0;
    bool _alived = false;
};

#pragma once

#include <cstdint>
#include <string>

#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "protocol/facade/ConnectionInfo.h"

// The one site of the remote-setup session: its handle, name, id and connection data. Not in use until
// set; a new set replaces the site. Every operation holds the table's mutex and calls nothing outside.
class SetupSiteTable {
public:
    SetupSiteTable();

    void set(const std::string& name, const std::string& siteIdText, const ConnectionInfo& connection);
    void setHandle(int32_t handle);
    void clearHandle() { setHandle(-1); }

    bool inUse();
    int32_t handle();
    std::string name();
    // The id the host gave, as text (a random id's text when it gave none).
    std::string siteIdText();
    ConnectionInfo connectionInfo();

private:
    Mutex _mutex;
    bool _inUse = false;
    int32_t _handle = -1;
    UniqueID _siteId;
    std::string _name;
    ConnectionInfo _connection;
};

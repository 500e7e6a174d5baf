/*
 * Keeps one site's data behind a mutex, with set replacing the name, id and connection together
 * while the handle is stored apart by setHandle.
 */
#include "zirovezo/SetupSiteTable.h"

#include "zirovezo/SiteTable.h"

SetupSiteTable::SetupSiteTable() : _connection(emptyConnectionInfo()) {}

void SetupSiteTable::set(const std::string& name, const std::string& siteIdText, const ConnectionInfo& connection) {
    MutexLock guard(_mutex);
    UniqueID id;
    // A refused text still leaves the site with an id of its own, so siteIdText has something to
    // answer. The handle is not touched here: a handle from the site before stays until setHandle
    // or clearHandle.
    _siteId = parseSiteId(siteIdText, id) ? id : UniqueID();
    _name = name;
    _connection = connection;
    _inUse = true;
}

void SetupSiteTable::setHandle(int32_t handle) {
    MutexLock guard(_mutex);
    _handle = handle;
}

bool SetupSiteTable::inUse() {
    MutexLock guard(_mutex);
    return _inUse;
}

int32_t SetupSiteTable::handle() {
    MutexLock guard(_mutex);
    return _handle;
}

std::string SetupSiteTable::name() {
    MutexLock guard(_mutex);
    return _name;
}

std::string SetupSiteTable::siteIdText() {
    MutexLock guard(_mutex);
    return siteIdToText(_siteId);
}

ConnectionInfo SetupSiteTable::connectionInfo() {
    MutexLock guard(_mutex);
    return _connection;
}

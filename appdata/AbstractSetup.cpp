/*
 * Guards one settings database with a mutex that a single read holds briefly and a batch holds
 * from begin until commit or rollback. Each successful begin needs exactly one commit or rollback
 * on the same thread, since these release the lock it took.
 */
#include "appdata/AbstractSetup.h"

#include <algorithm>
#include <filesystem>

#include "appdata/ISetupListener.h"

void AbstractSetup::open(const std::string& path) {
    MutexLock lock(_mutex);
    std::error_code error;
    // Has to be asked before openSetup, which creates a missing file.
    const bool existed = std::filesystem::exists(path, error);
    _database.openSetup(path, 5000, false);
    upgrade(_database);
    if (!existed) {
        writeDefaults(_database);
    }
}

void AbstractSetup::close() {
    MutexLock lock(_mutex);
    _database.close();
}

int32_t AbstractSetup::getInt(const char* key, int32_t defaultValue) {
    MutexLock lock(_mutex);
    return _database.getInt(key, defaultValue);
}

bool AbstractSetup::getBool(const char* key, bool defaultValue) {
    MutexLock lock(_mutex);
    return _database.getBool(key, defaultValue);
}

std::string AbstractSetup::getText(const char* key, const std::string& defaultValue) {
    MutexLock lock(_mutex);
    return _database.getText(key, defaultValue);
}

void AbstractSetup::begin() {
    _mutex.lock();
    try {
        _database.begin();
    } catch (...) {
        // When begin throws, SetupBatch is never constructed and its destructor will not run, so
        // the lock must be released here.
        _mutex.unlock();
        throw;
    }
}

void AbstractSetup::commit() {
    try {
        _database.commit();
    } catch (...) {
        // SetupBatch marks itself done before it commits, so its destructor does not roll back or
        // unlock a second time.
        _database.tryExecute("ROLLBACK;");
        _mutex.unlock();
        throw;
    }
    _mutex.unlock();
}

void AbstractSetup::rollback() {
    _database.tryExecute("ROLLBACK;");
    _mutex.unlock();
}

void AbstractSetup::addListener(ISetupListener* listener) {
    MutexLock lock(_mutex);
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
    }
}

void AbstractSetup::removeListener(ISetupListener* listener) {
    MutexLock lock(_mutex);
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void AbstractSetup::notifyListeners(int32_t groups) {
    std::vector<ISetupListener*> listeners;
    {
        MutexLock lock(_mutex);
        // Calling from a copy lets a listener read settings or remove itself without disturbing
        // the loop.
        listeners = _listeners;
    }
    for (ISetupListener* listener : listeners) {
        listener->onSetupChanged(groups);
    }
}

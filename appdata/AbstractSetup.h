#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appdata/SetupDatabase.h"
#include "basekit/thread/Mutex.h"

class ISetupListener;

// The settings store: one settings file under a mutex, written in batches, with listeners told of the
// groups a batch changed.
class AbstractSetup {
public:
    AbstractSetup() = default;
    AbstractSetup(const AbstractSetup&) = delete;
    AbstractSetup& operator=(const AbstractSetup&) = delete;
    virtual ~AbstractSetup() = default;

    // Opens the settings file (UTF-8 path), upgrades it, and writes the defaults into a new file.
    // Failures throw.
    void open(const std::string& path);
    void close();

    // Locked reads; a missing key receives the default.
    int32_t getInt(const char* key, int32_t defaultValue);
    bool getBool(const char* key, bool defaultValue);
    std::string getText(const char* key, const std::string& defaultValue);

    // A batch: begin locks the store and begins a transaction; the caller writes through database();
    // commit ends the transaction and unlocks, rollback undoes it and unlocks. A failed commit is rolled
    // back (and unlocked) before its exception leaves. SetupBatch does all of this in scope.
    void begin();
    void commit();
    void rollback();

    void addListener(ISetupListener* listener);
    void removeListener(ISetupListener* listener);
    // Tells every listener, on the calling thread, without the lock.
    void notifyListeners(int32_t groups);

    SetupDatabase& database() { return _database; }
    Mutex& mutex() { return _mutex; }

    virtual bool exportTo(const std::string& path) = 0;
    virtual bool importFrom(const std::string& path) = 0;

protected:
    virtual void writeDefaults(SetupDatabase& target) = 0;
    virtual void upgrade(SetupDatabase& target) = 0;

private:
    Mutex _mutex;
    SetupDatabase _database;
    std::vector<ISetupListener*> _listeners;
};

// One batch of settings changes in scope: begun on construction, rolled back unless committed.
class SetupBatch {
public:
    explicit SetupBatch(AbstractSetup& setup) : _setup(setup) { _setup.begin(); }
    SetupBatch(const SetupBatch&) = delete;
    SetupBatch& operator=(const SetupBatch&) = delete;
    ~SetupBatch() {
        if (!_done) {
            _setup.rollback();
        }
    }

    SetupDatabase& database() { return _setup.database(); }
    // Commits, then tells the listeners of the groups changed (nothing is told for 0).
    void commit(int32_t groups) {
        _done = true;
        _setup.commit();
        if (groups != 0) {
            _setup.notifyListeners(groups);
        }
    }

private:
    AbstractSetup& _setup;
    bool _done = false;
};

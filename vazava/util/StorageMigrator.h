#pragma once

#include <cstdint>

class Storage;

// Brings an older storage format up to a newer version, one step per migrator. The chain lists the
// migrators from the highest target version down.
class StorageMigrator {
public:
    explicit StorageMigrator(StorageMigrator* next) : _next(next) {}
    virtual ~StorageMigrator() = default;
    virtual bool migrate(Storage* storage) = 0;
    virtual uint32_t targetVersion() = 0;

    // Runs, lowest target first, every migrator whose target is above the storage's version; false
    // when one refuses.
    bool run(Storage* storage);

private:
    StorageMigrator* _next;
};

// Version 2 to 3: a storage whose free-page list is named only by the super block gets its "FREE"
// track.
class StorageMigratorV3 : public StorageMigrator {
public:
    StorageMigratorV3() : StorageMigrator(nullptr) {}
    bool migrate(Storage* storage) override;
    uint32_t targetVersion() override { return 3; }
};

// The head of the process's migrator chain.
StorageMigrator* migratorChain();

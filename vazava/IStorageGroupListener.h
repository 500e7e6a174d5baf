#pragma once

class StorageGroup;

// Told before and after the group's recording storage changes.
class IStorageGroupListener {
public:
    virtual void recordingStorageChanging(StorageGroup* group) = 0;
    virtual void recordingStorageChanged(StorageGroup* group) = 0;

protected:
    ~IStorageGroupListener() = default;
};

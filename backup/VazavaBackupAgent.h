#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "backup/BackupAgent.h"
#include "backup/StorageBackupElements.h"
#include "basekit/Buffer.h"
#include "vazava/Recorder.h"
#include "vazava/storage/FileStorage.h"

class MediaElement;
class PageType;

// Backs recordings up into storage files of the recorders' own format, marked "BKUP", with the
// recorder's input counts and an optional password digest among the storage's information. A full
// storage goes on in a further file named "_%02d" before ".strg"; every file left is a complete storage.
class VazavaBackupAgent : public BackupAgent {
public:
    static constexpr uint64_t kMinimumFreeSpace = 10 * 1024 * 1024;
    static constexpr const char* kExtension = ".strg";

    // With noSplit a full storage ends the backup as target full.
    explicit VazavaBackupAgent(bool noSplit = false);
    ~VazavaBackupAgent() override;

protected:
    bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) override;
    int32_t implWriteMediaFrame(const MediaFrame& frame) override;
    int32_t implWriteTextIn(const TextInFrame& frame) override;
    int32_t implWriteData(const MediaFrame& frame) override;
    bool implFinish() override;
    void implAbort(int32_t reason) override;
    bool implHasOutput() const override { return _elementsWritten > 0; }

    // Creates the storage file and formats it.
    bool createStorage(const std::string& path, uint32_t maxMediaSize);
    // Formats the storage in the file at the path (created already), the storage beginning at the base
    // offset and taking at most the size limit, and binds the recorder to it.
    void formatStorage(const std::string& path, uint64_t baseOffset);
    // Stores the element when the storage has room for it: 0 written, 2 full, 4 a write failure.
    int32_t store(MediaElement& element, bool ownClock);
    // Closes the open storage, with or without its last changes; the recorder lets it go.
    bool closeStorage(bool commit);

    // The file at the path becomes the output: a failure deletes it alone.
    void beginOutput(const std::string& path);
    void setMaxMediaSize(uint32_t size) { _maxMediaSize = size; }
    uint32_t splitCounter() const { return _splitCounter; }
    void setSplitCounter(uint32_t counter) { _splitCounter = counter; }
    void setStorageSizeLimit(uint64_t limit) { _storageSizeLimit = limit; }
    bool isStorageOpen() const { return _storageOpen; }

private:
    // A full storage: on in a further file, or 2 (no further name, too little room) or 4.
    int32_t split();
    // The element after a space check for the page type of its record.
    int32_t writeRecord(const PageType& type, const IRecordable& record, MediaElement& element);

    bool _noSplit;
    FileStorage _storage;
    Recorder _recorder;
    std::array<uint8_t, storagebackup::kStagingSize> _stagingMemory{};
    Buffer _staging;
    uint32_t _maxMediaSize = 0;
    uint32_t _splitCounter = 0;
    std::string _basePath;
    uint64_t _storageSizeLimit = 0;
    bool _storageOpen = false;
    uint64_t _elementsWritten = 0;
};

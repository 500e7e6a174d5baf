/*
 * Opens the storage files named by a descriptor and joins the usable ones into one group. open
 * loads the descriptor and its repository ID and must come before openAll, which registers every
 * listed file, tries to open it and then activates the group. Each file's outcome stays in its
 * entry, so one bad file does not stop the others. _fileStorages owns the opened storages, while
 * the group is handed plain pointers to them.
 */
#include "vazava/LocalStorageGroup.h"

#include <filesystem>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"

namespace {

// Gives different spellings of one path, such as those with dots or symbolic links, a common form.
// If resolving fails, the path is compared as written.
std::string canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

} // namespace

LocalStorageGroup::LocalStorageGroup() = default;

LocalStorageGroup::~LocalStorageGroup() { closeAll(); }

bool LocalStorageGroup::open(const std::string& descriptorPath) {
    _descriptor.close();
    if (!_descriptor.read(descriptorPath)) {
        return false;
    }
    _groupID = _descriptor.repositoryID();
    return true;
}

// Succeeds if at least one file opened; the entries tell which did not. Activation waits until all
// storages have been added.
bool LocalStorageGroup::openAll() {
    closeAll();
    for (const std::string& path : _descriptor.storageFiles()) {
        addStorageFile(resolve(path));
    }
    if (!hasOpenedStorage()) {
        return false;
    }
    _group.activate(_descriptor.lastStorageID(), static_cast<uint32_t>(_descriptor.lastRecordingSectionID()));
    return true;
}

std::string LocalStorageGroup::resolve(const std::string& path) const {
    const std::filesystem::path member(path);
    if (member.is_absolute() || _descriptor.path().empty()) {
        return path;
    }
    return (std::filesystem::path(_descriptor.path()).parent_path() / member).string();
}

int32_t LocalStorageGroup::addStorageFile(const std::string& path) {
    // closeAll does not reset the counter, so indexes from before a reopening are not given out
    // again.
    const int32_t index = _nextIndex++;
    StorageFileEntry entry;
    entry.path = path;
    _storageFiles.emplace(index, entry);
    openStorageFile(index);
    return index;
}

// Only entries already opened count, so of two listings of one file the first to open wins and the
// later one is rejected.
bool LocalStorageGroup::isOpenedElsewhere(int32_t index, const std::string& path) const {
    const std::string wanted = canonical(path);
    for (const auto& [other, entry] : _storageFiles) {
        if (other != index && entry.state == StorageFileEntry::Opened && canonical(entry.path) == wanted) {
            return true;
        }
    }
    return false;
}

// The index must be registered, or at() throws. An opened file only gets its interval again; one
// that is missing, failed or rejected is tried anew.
void LocalStorageGroup::openStorageFile(int32_t index) {
    StorageFileEntry& entry = _storageFiles.at(index);
    const auto opened = _fileStorages.find(index);
    if (opened != _fileStorages.end()) {
        opened->second->recordingInterval(entry.recordingInterval);
        return;
    }
    if (!File::exists(entry.path)) {
        entry.state = StorageFileEntry::Missing;
        return;
    }
    // The same file listed twice would play its recordings twice.
    if (isOpenedElsewhere(index, entry.path)) {
        entry.state = StorageFileEntry::Rejected;
        return;
    }
    entry.fileSize = File::size(entry.path);
    auto storage = std::make_unique<FileStorage>();
    try {
        // Read-only: playback writes nothing to the files.
        if (!storage->open(entry.path.c_str())) {
            // A valid super block means the file was recognised but could not be opened; without
            // one it is rejected.
            entry.state = storage->superBlock()->isValid() ? StorageFileEntry::Failed : StorageFileEntry::Rejected;
            storage->close(false);
            return;
        }
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        entry.state = StorageFileEntry::Failed;
        storage->close(false);
        return;
    }
    if (!storage->repositoryID().equals(_groupID)) {
        entry.state = StorageFileEntry::Rejected;
        storage->close(false);
        return;
    }
    entry.state = StorageFileEntry::Opened;
    storage->recordingInterval(entry.recordingInterval);
    storage->setStorageSize(entry.fileSize, storage->pageSize());
    // The pointer stays good after the move below, which transfers ownership without moving the
    // storage itself.
    _group.addStorage(storage.get(), false);
    _fileStorages[index] = std::move(storage);
}

bool LocalStorageGroup::hasOpenedStorage() const {
    for (const auto& [index, entry] : _storageFiles) {
        if (entry.state == StorageFileEntry::Opened) {
            return true;
        }
    }
    return false;
}

// The group is closed while the storages it was given still exist; clearing _fileStorages destroys
// them.
void LocalStorageGroup::closeAll() {
    _group.close(false);
    _storageFiles.clear();
    _fileStorages.clear();
}

uint64_t LocalStorageGroup::totalSize() {
    uint64_t total = 0;
    for (const auto& [index, storage] : _fileStorages) {
        total += storage->size();
    }
    return total;
}

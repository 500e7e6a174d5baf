/*
 * Writes frames into one or more size-limited storage files through a recorder bound to the open
 * storage. Preparation creates and formats the first file. A frame then becomes an element that is
 * stored if there is room; if not, split() commits the full file, opens the next numbered one and
 * the element goes there. _storageOpen says whether a storage still has to be closed: finishing
 * commits it, while aborting or destroying the agent closes it without its last changes.
 */
#include "backup/VazavaBackupAgent.h"

#include "backup/BackupTarget.h"
#include "backup/StorageBackupFormat.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "basekit/UniqueID.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "protocol/playback/PlaybackClient.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"

// _staging only points into _stagingMemory, so the array has to live as long as the buffer does.
VazavaBackupAgent::VazavaBackupAgent(bool noSplit)
    : _noSplit(noSplit), _staging(_stagingMemory.data(), storagebackup::kStagingSize, nativeOrder()) {}

VazavaBackupAgent::~VazavaBackupAgent() {
    if (_storageOpen) {
        closeStorage(false);
    }
}

bool VazavaBackupAgent::implPrepareToStart(const std::string& path, uint32_t maxMediaSize) {
    _splitCounter = 0;
    _basePath = path;
    _maxMediaSize = maxMediaSize;
    // Cleared here as well as in beginOutput, because the return for too little space comes before
    // beginOutput runs and implHasOutput must not report an earlier run's elements.
    _elementsWritten = 0;
    const uint64_t free = freeSpace(path);
    // The smaller bound wins: with a file limit of 4 GiB and 1 GiB free, the storage may take 1
    // GiB.
    _storageSizeLimit = std::min(fileSizeLimit(path), free);
    if (free < kMinimumFreeSpace) {
        return false;
    }
    return createStorage(path, maxMediaSize);
}

// Turns every exception into false. The order of steps matters to split(): the output path changes
// only after File::create has succeeded, so the path tells afterwards whether the new file was
// made.
bool VazavaBackupAgent::createStorage(const std::string& path, uint32_t maxMediaSize) {
    try {
        // A page size of 0 means that no page can hold such media; refusing here leaves the disk
        // untouched.
        if (storagebackup::pageSizeFor(maxMediaSize) == 0) {
            debugPrintln("VazavaBackupAgent: maxMediaSize = %u is beyond the largest page", maxMediaSize);
            return false;
        }
        File::create(path, 1);
        beginOutput(path);
        formatStorage(path, 0);
        return true;
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
        debugPrintln("VazavaBackupAgent::implPrepareToStart exception");
    } catch (...) {
        debugPrintln("VazavaBackupAgent::implPrepareToStart exception");
    }
    return false;
}

void VazavaBackupAgent::beginOutput(const std::string& path) {
    setOutputPath(path);
    // The count belongs to the current output file, so it starts again with each further file.
    _elementsWritten = 0;
}

// Uses _maxMediaSize and _storageSizeLimit, so both must be set before the call.
void VazavaBackupAgent::formatStorage(const std::string& path, uint64_t baseOffset) {
    const uint32_t pageSize = storagebackup::pageSizeFor(_maxMediaSize);
    debugPrintln("maxMediaSize = %d, pageSize = %ld, Page::HeaderSize = %d, MediaElement::HeaderSize = %d",
                 static_cast<int32_t>(_maxMediaSize), static_cast<long>(pageSize),
                 static_cast<int32_t>(Page::HeaderSize), static_cast<int32_t>(MediaElement::RecordSize));
    _storage.setFileBaseOffset(baseOffset);
    _storage.setStorageSize(_storageSizeLimit, pageSize);
    if (!_storage.open(path.c_str(), true)) {
        StorageFormatParameter parameter;
        parameter.repositoryID = UniqueID();
        parameter.pageSize = pageSize;
        parameter.recorderType = RecorderType::Backup;
        parameter.info =
            storagebackup::informationOf(playbackClient()->systemInfo(), passwordGiven(), password());
        _storage.format(parameter);
    }
    // Set only once opening or formatting has gone through; an exception before this leaves
    // nothing for closeStorage to do.
    _storageOpen = true;
    _recorder.start(&_storage, 0, true);
}

int32_t VazavaBackupAgent::store(MediaElement& element, bool ownClock) {
    if (!_storage.hasEnoughSpace(element)) {
        return TargetFullReason;
    }
    // Room was confirmed just above, so a refusal here counts as a write failure and not as a full
    // target; a split would not be tried for it.
    if (!_recorder.acceptMedia(element, Recorder::Record, 0, ownClock)) {
        debugPrintln("VazavaBackupAgent: the recorder refused an element after the space check");
        return WriteFailure;
    }
    ++_elementsWritten;
    return kWritten;
}

// The element is tried at most twice: in the current storage and, after a successful split, in the
// new one. If the fresh storage has no room either, the caller gets TargetFullReason instead of
// another split.
int32_t VazavaBackupAgent::implWriteMediaFrame(const MediaFrame& frame) {
    try {
        MediaElement element;
        storagebackup::readMedia(frame, element);
        // Decided once, so that the second attempt after a split stores the element under the same
        // clock choice.
        const bool ownClock = storagebackup::usesOwnClock(element);
        int32_t result = store(element, ownClock);
        if (result == TargetFullReason) {
            debugPrintln("VazavaBackupAgent::implWriteMediaFrame() _storage.hasEnoughSpace(false)");
            result = split();
            if (result == kWritten) {
                result = store(element, ownClock);
            }
        }
        return result;
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        debugPrintln("VazavaBackupAgent::implWriteMediaFrame() _storage.hasEnoughSpace SystemException");
    } catch (...) {
        debugPrintln("try catch  : VazavaBackupAgent::implWriteMediaFrame()");
    }
    return WriteFailure;
}

int32_t VazavaBackupAgent::writeRecord(const PageType& type, const IRecordable& record,
                                       MediaElement& element) {
    // Room is checked for the record under its own page type, and this check alone can cause a
    // split. store() then checks the carrying element again, but a lack of room found there is
    // returned as TargetFullReason.
    if (!_storage.hasEnoughSpace(type, record)) {
        const int32_t result = split();
        if (result != kWritten) {
            return result;
        }
    }
    return store(element, false);
}

int32_t VazavaBackupAgent::implWriteTextIn(const TextInFrame& frame) {
    try {
        TextInElement record;
        storagebackup::readTextIn(frame, record);
        MediaElement element;
        storagebackup::carryTextIn(record, element);
        return writeRecord(PageType::TextIn, record, element);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    }
    return WriteFailure;
}

int32_t VazavaBackupAgent::implWriteData(const MediaFrame& frame) {
    try {
        DataElement record;
        if (!storagebackup::readData(frame, record)) {
            debugPrintln("VazavaBackupAgent::implWriteData: a data payload of %u bytes is dropped",
                         frame.payloadSize());
            // Reported as written so that one unusable payload does not end the backup.
            return kWritten;
        }
        MediaElement element;
        // The element is built with the shared _staging buffer, so it is stored before the next
        // data frame reuses that memory.
        storagebackup::carryData(record, _staging, element);
        return writeRecord(PageType::Data, record, element);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    }
    return WriteFailure;
}

// Everything that can rule out a further file is checked before the current one is closed, so a
// TargetFullReason from these checks leaves the storage open for implFinish to commit.
int32_t VazavaBackupAgent::split() {
    if (_noSplit) {
        return TargetFullReason;
    }
    // Built from the base path, not from the current output, so that numbers do not pile up in the
    // name. The first split asks for number 1, the second for 2; the counter itself moves only
    // after the close has succeeded.
    const std::string path = backuptarget::numberedPath(_basePath, kExtension, _splitCounter + 1);
    if (path.empty() || File::exists(path) || freeSpace(outputPath()) < kMinimumFreeSpace) {
        return TargetFullReason;
    }
    if (!closeStorage(true)) {
        return WriteFailure;
    }
    ++_splitCounter;
    // Measured anew, since the files written so far have used up space.
    _storageSizeLimit = std::min(fileSizeLimit(path), freeSpace(path));
    if (createStorage(path, _maxMediaSize)) {
        return kWritten;
    }
    // A further file that was made and failed goes alone; one that could not be made leaves the complete
    // files as they are.
    return outputPath() == path ? WriteFailure : TargetFullReason;
}

bool VazavaBackupAgent::closeStorage(bool commit) {
    // Cleared before the close is tried, so a failed close is not repeated by implAbort or the
    // destructor.
    _storageOpen = false;
    bool closed = false;
    try {
        closed = _storage.close(commit);
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
    }
    // Done even after a failed close, so that nothing pending is carried into the next storage.
    _recorder.clearPending();
    return closed;
}

bool VazavaBackupAgent::implFinish() {
    // No open storage counts as success: after a split that could not make its next file, the
    // earlier one is already committed.
    return !_storageOpen || closeStorage(true);
}

void VazavaBackupAgent::implAbort(int32_t) {
    if (_storageOpen) {
        closeStorage(false);
    }
}

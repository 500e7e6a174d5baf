/*
 * Writes a backup as executables that carry their own recording: program pieces, padding, a
 * storage and a trailer. Preparing only resets state and checks space; the first media frame
 * creates the file through createExecutable. Each write hook passes its base class result through
 * continueWhenFull, which on a full storage finishes the file, creates the next numbered one and
 * repeats the write. _prepared says that a storage has been set up to write to, _trailerDue that
 * the current file still needs its trailer.
 */
#include "backup/EXEBackupAgent.h"

#include <vector>

#include "backup/BackupTarget.h"
#include "backup/ExecutableSiblings.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "platform/sys/Folders.h"
#include "vazava/util/BackupFileCopy.h"
EXEBackupAgent::EXEBackupAgent(std::string siblingFolder)
    : VazavaBackupAgent(true), _siblingFolder(std::move(siblingFolder)) {}

// No file is made here, so missing pieces or an unwritable path show up only at the first media
// frame, as a WriteFailure.
bool EXEBackupAgent::implPrepareToStart(const std::string& path, uint32_t maxMediaSize) {
    _prepared = false;
    _trailerDue = false;
    setSplitCounter(0);
    setMaxMediaSize(maxMediaSize);
    return freeSpace(path) >= kMinimumFreeSpace;
}

// Missing pieces are only logged here. The sizes must be added in the order of kNames, because the
// trailer records running ends.
void EXEBackupAgent::writePieces(File& file) {
    const std::string folder = _siblingFolder.empty() ? platform::sys::programFolder() : _siblingFolder;
    _trailer.clear();
    for (const std::string& source : executablesiblings::missing(folder)) {
        debugPrintln("EXEBackupAgent: %s is missing", source.c_str());
    }
    for (const char* name : executablesiblings::kNames) {
        _trailer.addPiece(appendFileToBackup(executablesiblings::pathOf(folder, name), file));
    }
    const uint64_t offset = _trailer.placeStorage();
    // Zero bytes up to the storage, and one more.
    const std::vector<uint8_t> zeros(offset - _trailer.piecesEnd() + 1, 0);
    file.write(zeros.data(), static_cast<uint32_t>(zeros.size()));
}

bool EXEBackupAgent::createExecutable(const std::string& path) {
    try {
        File::create(path, 1);
        // Comes after the create has succeeded: continueWhenFull compares outputPath() with the
        // new path to tell a file that was made from one that was not.
        beginOutput(path);
        File file(path, File::OpenRead | File::OpenWrite);
        writePieces(file);
        file.close();
        const uint64_t offset = _trailer.storageOffset();
        setStorageSizeLimit(ExecutableTrailer::storageSizeLimit(freeSpace(path), offset));
        formatStorage(path, offset);
        _prepared = true;
        // Set last, so that a file whose pieces or storage failed gets no trailer.
        _trailerDue = true;
        return true;
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    } catch (...) {
        debugPrintln("EXEBackupAgent::createExecutable exception");
    }
    return false;
}

// Results other than TargetFullReason pass through unchanged. The write is repeated once at most:
// if the fresh storage is full as well, that result goes to the caller instead of opening file
// after file.
int32_t EXEBackupAgent::continueWhenFull(int32_t result, const std::function<int32_t()>& writeAgain) {
    if (result != TargetFullReason) {
        return result;
    }
    const std::string path = backuptarget::numberedPath(targetPath(), kExtension, splitCounter() + 1);
    // Checked before the current file is touched, so it stays open when no further file can
    // follow. An existing file is not overwritten.
    if (path.empty() || File::exists(path) || freeSpace(path) < kMinimumFreeSpace) {
        return TargetFullReason;
    }
    if (!implFinish()) {
        return WriteFailure;
    }
    setSplitCounter(splitCounter() + 1);
    if (!createExecutable(path)) {
        // A further file that was made and failed goes alone; one that could not be made leaves the
        // finished ones as they are.
        return outputPath() == path ? WriteFailure : TargetFullReason;
    }
    return writeAgain();
}

int32_t EXEBackupAgent::implWriteMediaFrame(const MediaFrame& frame) {
    if (!_prepared && !createExecutable(targetPath())) {
        return WriteFailure;
    }
    // The qualified name calls the base version; a plain virtual call would come back to this
    // method without end.
    const auto write = [&] { return VazavaBackupAgent::implWriteMediaFrame(frame); };
    return continueWhenFull(write(), write);
}

int32_t EXEBackupAgent::implWriteTextIn(const TextInFrame& frame) {
    // Text that arrives before the first media frame is dropped but reported as written, so it
    // neither creates a file nor stops the backup.
    if (!_prepared) {
        return kWritten;
    }
    const auto write = [&] { return VazavaBackupAgent::implWriteTextIn(frame); };
    return continueWhenFull(write(), write);
}

int32_t EXEBackupAgent::implWriteData(const MediaFrame& frame) {
    if (!_prepared) {
        return kWritten;
    }
    const auto write = [&] { return VazavaBackupAgent::implWriteData(frame); };
    return continueWhenFull(write(), write);
}

bool EXEBackupAgent::implFinish() {
    if (!_trailerDue) {
        return VazavaBackupAgent::implFinish();
    }
    // Cleared before the work, so that a repeated finish, even after a failure, cannot append a
    // second trailer.
    _trailerDue = false;
    if (!VazavaBackupAgent::implFinish()) {
        return false;
    }
    try {
        File file(outputPath(), File::OpenRead | File::OpenWrite);
        // The trailer belongs at the very end, so it is written only after the base class has
        // finished the storage and the file has its final size.
        file.seek(file.size());
        const auto bytes = _trailer.bytes();
        file.write(bytes.data(), ExecutableTrailer::kSize);
        file.flush();
        return file.close();
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
    }
    return false;
}

void EXEBackupAgent::implAbort(int32_t reason) {
    VazavaBackupAgent::implAbort(reason);
    _prepared = false;
    // Keeps a later implFinish from adding a trailer to the aborted file.
    _trailerDue = false;
}

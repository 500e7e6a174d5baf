#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backup/ExecutableTrailer.h"
#include "backup/VazavaBackupAgent.h"

class File;

// Backs recordings up as self-playing files: copies of the loader program, the tar tool and the player
// archive found in the sibling folder (the program's own), zero bytes up to the next 4 KiB, a storage
// written as the storage backup writes it, and the trailer that locates the pieces. The storage never
// splits; a full one finishes its file and the backup goes on in a further one named "_%02d" before
// ".exe". The three files (ExecutableSiblings.h) are not part of this system: without them the backup
// fails as a write failure.
class EXEBackupAgent : public VazavaBackupAgent {
public:
    static constexpr uint64_t kMinimumFreeSpace = 30 * 1024 * 1024;
    static constexpr const char* kExtension = ".exe";
    // The sibling files come from the folder given, the program's own when empty.
    explicit EXEBackupAgent(std::string siblingFolder = std::string());

protected:
    bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) override;
    int32_t implWriteMediaFrame(const MediaFrame& frame) override;
    int32_t implWriteTextIn(const TextInFrame& frame) override;
    int32_t implWriteData(const MediaFrame& frame) override;
    bool implFinish() override;
    void implAbort(int32_t reason) override;

private:
    // Creates the file at the path with the three pieces and the padding, and formats its storage.
    bool createExecutable(const std::string& path);
    void writePieces(File& file);
    // After a write hook: a full storage finishes this file and goes on in the next.
    int32_t continueWhenFull(int32_t result, const std::function<int32_t()>& writeAgain);

    std::string _siblingFolder;
    ExecutableTrailer _trailer;
    bool _prepared = false;
    // A whole executable whose storage is open and whose trailer is still to come.
    bool _trailerDue = false;
};

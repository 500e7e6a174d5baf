#pragma once

#include <cstdint>

#include "protocol/playback/PlaybackLists.h"

class BitMask32;
class Interval;
class MediaFrame;

// Who hears how a backup goes: the viewer control. Each backup reports backupStarted first and ends with
// exactly one of backupSucceeded or backupFailed.
class IBackupListener {
public:
    virtual ~IBackupListener() = default;

    virtual void backupStarted() = 0;
    // The interval has several sections: the host picks one with BackupAgent::selectSection.
    virtual void backupSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                   const SectionIds& sections) = 0;
    virtual void backupSucceeded() = 0;
    // One of the BackupAgent::FailureReason values.
    virtual void backupFailed(int32_t reason) = 0;
    virtual void backupProgress(int32_t percent) = 0;
    // A written key frame, when the backup shows a preview.
    virtual void backupVideoFrame(const MediaFrame& frame) = 0;
};

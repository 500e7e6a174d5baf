#pragma once

#include <cstdint>
#include <string>

#include "backup/AVCVideoTrackMP4.h"
#include "backup/BackupAgent.h"
#include "backup/MediaDataBox.h"
#include "backup/MovieBox.h"
#include "backup/Mp4HeaderBoxes.h"
#include "basekit/File.h"

// Backs recordings up into one MP4 file with one H.264 track: the slices of each frame as one sample,
// the parameter sets as sample descriptions, durations from the time stamps; audio, text-in and data are
// not stored.
class MP4BackupAgent : public BackupAgent {
public:
    static constexpr uint64_t kMinimumFreeSpace = 5 * 1024 * 1024;

    MP4BackupAgent() = default;

protected:
    bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) override;
    int32_t implWriteMediaFrame(const MediaFrame& frame) override;
    int32_t implWriteTextIn(const TextInFrame&) override { return 0; }
    int32_t implWriteData(const MediaFrame&) override { return 0; }
    bool implFinish() override;
    void implAbort(int32_t reason) override;
    bool implHasOutput() const override { return _track.sampleCount() > 0; }

private:
    void writeVideoFrame(const MediaFrame& frame);
    void closeFile();

    File _file;
    ISOBaseMediaFileTypeBox _fileType;
    MediaDataBox _mediaData;
    MovieBox _movie;
    AVCVideoTrackMP4 _track;
    uint16_t _maxWidth = 0;
    uint16_t _maxHeight = 0;
    uint32_t _trackChip = 0;
    uint64_t _bytes = 0;
    uint64_t _sizeLimit = 0;
};

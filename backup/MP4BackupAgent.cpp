/*
 * Stores H.264 video in a single MP4 file while the backup runs. Preparing writes the file type
 * box and reserves the media data header; each accepted frame then becomes a sample in the media
 * data, recorded in the track. Finishing fills in the header and appends the movie box, which is
 * built from what the track has gathered. The movie holds only a pointer to the track, so both are
 * reset together.
 */
#include "backup/MP4BackupAgent.h"

#include <algorithm>

#include "backup/Mp4FrameUnits.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/CodecCodes.h"
#include "codec/MediaFrame.h"

namespace {
constexpr uint64_t kEstimateMargin = 1024 * 1024;
constexpr uint16_t kWideWidth = 500;
constexpr uint16_t kTallHeight = 300;

bool halvesFields(uint32_t chip) {
    return chip == CodecCodes::ModelI320 || chip == CodecCodes::Model3510;
}
} // namespace

bool MP4BackupAgent::implPrepareToStart(const std::string& path, uint32_t) {
    try {
        const uint64_t free = freeSpace(path);
        if (free < kMinimumFreeSpace) {
            return false;
        }
        _maxWidth = 0;
        _maxHeight = 0;
        _trackChip = 0;
        // Whichever is smaller ends the backup: the file system's largest file or the space free
        // before the file is opened.
        _sizeLimit = std::min(fileSizeLimit(path), free);
        _bytes = 0;
        _file.open(path, File::OpenWrite | File::OpenCreate);
        BoxSink sink;
        _fileType.write(sink);
        _file.write(sink.bytes.data(), static_cast<uint32_t>(sink.bytes.size()));
        _bytes += sink.bytes.size();
        _mediaData.begin(_file);
        _track.reset();
        _movie.resetTracks();
        _movie.addTrack(_track);
        const uint32_t now = TimeInformation::now();
        _movie.setCreationTime(now);
        _movie.setModificationTime(now);
        _track.setTimes(now, now);
        return true;
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
        return false;
    }
}

int32_t MP4BackupAgent::implWriteMediaFrame(const MediaFrame& frame) {
    // Payloads of every media type count, also those not stored, so the sum may run ahead of the
    // file's real size.
    _bytes += frame.payloadSize();
    // The movie box is written only at the end, so room for it is kept free all along. With a
    // limit of 100 MiB and a movie estimate of 1 MiB, the target is full once the payloads exceed
    // 98 MiB.
    if (_sizeLimit < _movie.sizeEstimate() + _bytes + kEstimateMargin) {
        return TargetFullReason;
    }
    if (frame.mediaType() != VideoMedia) {
        return kWritten;
    }
    try {
        writeVideoFrame(frame);
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        return WriteFailure;
    } catch (...) {
        debugPrintln("try catch  : MP4BackupAgent::implWriteMediaFrame");
        return WriteFailure;
    }
    return kWritten;
}

void MP4BackupAgent::writeVideoFrame(const MediaFrame& frame) {
    CodecInfo codes;
    const bool hasCodes = frame.codecInfo(codes);
    if (hasCodes && codes.codec() != CodecCodes::CodecH264) {
        debugPrintln("MP4BackupAgent: video of another codec than h264 left out");
        return;
    }
    if (frame.width() > _maxWidth || frame.height() > _maxHeight) {
        _maxWidth = frame.width();
        _maxHeight = frame.height();
    }
    // Taken anew until a first sample is stored, then kept for the whole track; closeFile chooses
    // the display scaling by it. Frames without codec information count as Model3510.
    if (_track.sampleCount() == 0) {
        _trackChip = hasCodes ? codes.model() : CodecCodes::Model3510;
    }
    const uint32_t chip = hasCodes ? codes.model() : CodecCodes::Model3510;
    SampleValues values;
    values.timeStamp = frame.timeStamp();
    values.timeScale = frame.timeScale();
    values.width = frame.width();
    // For these chips a 704 x 480 frame is entered as 704 x 240, whereas 352 x 288 stays as it is.
    values.height = halvesFields(chip) && frame.width() > kWideWidth && frame.height() > kTallHeight
                        ? static_cast<uint16_t>(frame.height() / 2)
                        : frame.height();
    std::vector<NalUnit> units;
    // A frame that cannot be taken apart is left out without failing the backup: the caller still
    // answers kWritten.
    if (!mp4FrameUnits(frame, units)) {
        return;
    }
    _track.writeSample(_file, _mediaData, values, units);
}

// The order matters: the movie box takes its time scale and duration from the track after
// finishTiming, and it lands behind the samples because _mediaData.end leaves the file position
// there.
void MP4BackupAgent::closeFile() {
    uint16_t height = _maxHeight;
    // For the halving chips, 704 x 480 becomes 704 x 240 with a vertical scale of 2. For others, a
    // wide picture under 300 lines, such as 704 x 240, keeps its height and is only scaled.
    const bool halving = halvesFields(_trackChip) ? _maxWidth > kWideWidth
                                                  : _maxWidth > kWideWidth && _maxHeight < kTallHeight;
    if (halving) {
        if (height > kTallHeight) {
            height /= 2;
        }
        _track.setVerticalScale(2);
    }
    _track.setSize(_maxWidth, height);
    _track.finishTiming();
    _movie.setTimeScale(_track.timeScale());
    _mediaData.end(_file);
    _movie.write(_file);
    _file.flush();
    if (!_file.close()) {
        // A failed close may mean lost data, so it must not pass for a finished backup.
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
}

bool MP4BackupAgent::implFinish() {
    // An error passes to the base, which writes it out and aborts.
    closeFile();
    _track.reset();
    _movie.resetTracks();
    return true;
}

// Writes neither the media data header nor the movie box, and the result of the close is ignored.
void MP4BackupAgent::implAbort(int32_t) {
    _file.close();
    _track.reset();
    _movie.resetTracks();
}

/*
 * Turns recorded frames, whose stamps may be irregular, into AVI streams that have no stamps of
 * their own. Position in the file stands for time, so the agent keeps two clocks in the frames'
 * units: _videoClock for the next picture slot and _audioCursor for the end of the sound written.
 * Pictures open and split files and set both clocks, so sound that comes before the first picture
 * is dropped. Empty chunks and encoded silence then bring each stream up to the stamp of the frame
 * about to be written. After a failed write, further frames are refused until the agent is
 * prepared again.
 */
#include "backup/AVIBackupAgent.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>

#include "backup/AviCodecData.h"
#include "backup/BackupTarget.h"
#include "backup/PictureSizeCode.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/CodecCodes.h"
#include "codec/IAudioDecoder.h"
#include "codec/IAudioEncoder.h"
#include "codec/MediaFrame.h"

namespace {
constexpr double kGridRate = 60.0;
constexpr double kLongestGapMs = 2000;
// The silence constants belong together: 3000 ms at 8 samples per ms are 24000 samples, and mu-law
// needs one byte for each, hence kEncodedBytes.
constexpr double kSilenceStepMs = 3000;
constexpr uint32_t kFlushEvery = 300;
constexpr uint64_t kEstimateMargin = 2 * 1024 * 1024;
constexpr uint32_t kChunkOverhead = 32;
constexpr int32_t kSilenceSamples = 24000;
constexpr double kSamplesPerMs = 8;
constexpr int32_t kEncodedBytes = 24000;
constexpr int32_t kMuLawCapacity = 8000;
constexpr int32_t kVideoStream = 0;
constexpr int32_t kAudioStream = 1;
constexpr int32_t kMuLawTag = 7;

// RIFF chunks are padded to an even length, so 5 bytes occupy 6.
uint64_t even(uint64_t length) {
    return length + (length & 1);
}

const char* fourCCOf(uint32_t codec) {
    if (codec == CodecCodes::CodecH264) {
        return "h264";
    }
    if (codec == CodecCodes::CodecH265) {
        return "HEVC";
    }
    return "MJPG";
}
} // namespace

// The PCM buffer holds one second of 16-bit sound at the initial rate of 8000 Hz.
AVIBackupAgent::AVIBackupAgent(uint64_t riffLimit)
    : _riffLimit(riffLimit), _pcm(2 * 8000), _encoded(kEncodedBytes, 0) {}

AVIBackupAgent::~AVIBackupAgent() = default;

double AVIBackupAgent::millisecondsOf(double units, double timeScale) {
    // At scale 90000, 4500 units are 4500 / 90 = 50 ms.
    return timeScale > 0 ? units / (timeScale / 1000) : 0;
}

bool AVIBackupAgent::implPrepareToStart(const std::string& path, uint32_t) {
    const uint64_t free = freeSpace(path);
    if (free < kMinimumFreeSpace) {
        return false;
    }
    // A file may grow to the smaller of the file size limit and the free space. The two clocks
    // need no reset here, as the first picture sets them.
    _sizeLimit = std::min(fileSizeLimit(path), free);
    _subtitles.setFormats("%Y-%m-%d", "%H:%M:%S");
    _avi.reset();
    _bytes = 0;
    _chunkCount = 0;
    _splitCounter = 0;
    _width = 0;
    _height = 0;
    _frameCounter = 0;
    _writeFailed = false;
    _hasSound = false;
    return true;
}

int32_t AVIBackupAgent::implWriteMediaFrame(const MediaFrame& frame) {
    // With 1000 chunks, 50000000 bytes written and a frame of 100000, the estimate is 32000 +
    // 50000000 + 100000 + 2097152 = 52229152. It is compared before the frame is written, so a
    // full target is reported without starting on the frame.
    const uint64_t estimate =
        static_cast<uint64_t>(_chunkCount) * kChunkOverhead + _bytes + frame.payloadSize() + kEstimateMargin;
    if (_sizeLimit < estimate) {
        return TargetFullReason;
    }
    if (_writeFailed) {
        // The output is broken and goes: nothing more is written, no file started again.
        return WriteFailure;
    }
    try {
        if (frame.mediaType() == VideoMedia) {
            writeVideoFrame(frame);
        } else if (frame.mediaType() == AudioMedia) {
            AviBackupMediaWriter(frame);
        }
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        // The flag stays set until implPrepareToStart clears it.
        _writeFailed = true;
        return WriteFailure;
    } catch (...) {
        debugPrintln("try catch  : AVIBackupAgent::implWriteMediaFrame");
        _writeFailed = true;
        return WriteFailure;
    }
    return kWritten;
}

void AVIBackupAgent::writeVideoFrame(const MediaFrame& frame) {
    const auto stamp = static_cast<double>(frame.timeStamp());
    const auto scale = static_cast<double>(frame.timeScale());
    // Length of one slot in stamp units: 1500 at scale 90000.
    const double slotUnits = scale / kGridRate;
    CodecInfo codes;
    const uint32_t codec = frame.codecInfo(codes) ? codes.codec() : 0;
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const uint32_t payload = frame.payloadSize();
    const bool key = frame.sequence() == 0;

    // Checked before the file is opened or split, so a picture that cannot be stored does not end
    // the current file.
    if (!OpenDmlAviWriter::holdsPictureSize(width, height)) {
        debugPrintln("[AVIBackupAgent] a picture of %d x %d does not fit the AVI headers, dropped", width,
                     height);
        return;
    }
    if (!_avi) {
        _videoClock = stamp;
        _audioCursor = stamp;
        debugPrintln("start ====================_videotimestamp = %lf", stamp);
        // Makes the first sound frame of the file fill the time since this picture with silence,
        // however short that is.
        _silencePending = true;
        _width = width;
        _height = height;
        _codec = codec;
        setOutputPath(targetPath());
        createAVI(targetPath(), frame, fourCCOf(codec));
        _bytes = 0;
        _frameCounter = 0;
        _subtitles.open(targetPath(), frame.dateTime());
    } else if (codec != _codec || width != _width || height != _height ||
               (_bytes + payload >= kSplitBytes && key)) {
        // Must precede the reset of _frameCounter, which closeFile passes to the subtitles as
        // their end. A change of codec or size splits at any frame, whereas the byte limit waits
        // for a key frame so that the next file starts with a picture that decodes by itself.
        closeFile();
        ++_splitCounter;
        const std::string path = backuptarget::splitPath(targetPath(), _splitCounter);
        _sizeLimit = std::min(fileSizeLimit(path), freeSpace(path));
        debugPrintln("[ avi finsh ] =========> codec = %s %u, %u", fourCCOf(codec), _codec, codec);
        _videoClock = stamp;
        _audioCursor = stamp;
        _codec = codec;
        _silencePending = true;
        _bytes = 0;
        setOutputPath(path);
        createAVI(path, frame, fourCCOf(codec));
        _frameCounter = 0;
        _subtitles.open(path, frame.dateTime());
    }
    _width = width;
    _height = height;

    // Taken before the grid is filled, because empty slots move the counter too. The first picture
    // of a file is flushed as well, and 300 slots span five seconds.
    const bool flushDue = _frameCounter % kFlushEvery == 0;
    // Without a time scale the slot length is 0 and could not be divided by.
    if (scale > 0) {
        fillGridBefore(stamp, slotUnits);
    }
    _avi->writeChunk(kVideoStream, frame.payload(), payload, key);
    ++_chunkCount;
    ++_frameCounter;
    _videoClock += slotUnits;
    _bytes += even(payload);

    // Applies only to a file that already has sound. If the sound lags by 3100 ms, one block of
    // 3000 ms is written and the remaining 100 ms are left to the next sound frame through
    // _silencePending.
    if (_hasSound && millisecondsOf(stamp - _audioCursor, scale) > kSilenceStepMs) {
        // The sound stopped: silence keeps it in step with the pictures.
        if (IAudioEncoder* encoder = muLawEncoder(frame)) {
            if (writeSilence(*encoder, kSilenceSamples)) {
                _audioCursor += kSilenceStepMs * scale / 1000;
                _silencePending = true;
            }
        } else {
            debugPrintln("[AviBackupMediaWriter] can't find audio encoder");
        }
    }

    // The counter is already past this picture, so its own slot is one less.
    _subtitles.frame(frame.dateTime(), frame.sequence(), frame.extensionText6(), _frameCounter - 1);
    if (flushDue) {
        _avi->flush();
        _subtitles.flush();
    }
}

void AVIBackupAgent::fillGridBefore(double stamp, double slotUnits) {
    // The video clock stands for the next slot; a frame takes the slot nearest to its stamp.
    double ahead = (stamp - _videoClock) / slotUnits;
    // The slot last written lies at -1, and stamps down to -1.5 still round to it. Such small
    // jitter is accepted, and the picture goes into the next slot.
    if (ahead < -1.5) {
        // Before the slot last written: the stamps went back, and both clocks start again from here.
        _videoClock = stamp;
        _audioCursor = stamp;
        ahead = 0;
    }
    // Pictures at 30 per second and scale 90000 are 3000 units apart. After one is written the
    // clock stands 1500 further on, so the next gives ahead = 1 and one empty slot precedes it.
    int64_t empty = ahead > 0 ? std::llround(ahead) : 0;
    if (static_cast<double>(empty) * 1000 / kGridRate > kLongestGapMs) {
        // A long gap is skipped by pictures and sound alike; where sound was written over it, the
        // pictures keep their places up to its end.
        const double sound = (_audioCursor - _videoClock) / slotUnits;
        // For a gap of 10 seconds in which sound reaches 4 seconds past the video clock, 240 empty
        // slots are written and both clocks then jump to the stamp. If the sound covers the whole
        // gap, nothing is skipped and the slots are filled below.
        const int64_t covered = sound > 0 ? std::llround(sound) : 0;
        if (covered < empty) {
            fillEmptySlots(covered, slotUnits);
            _videoClock = stamp;
            _audioCursor = std::max(_audioCursor, stamp);
            return;
        }
    }
    fillEmptySlots(empty, slotUnits);
}

void AVIBackupAgent::fillEmptySlots(int64_t count, double slotUnits) {
    for (int64_t n = 0; n < count; ++n) {
        _avi->writeChunk(kVideoStream, nullptr, 0, false);
        ++_chunkCount;
        ++_frameCounter;
        _videoClock += slotUnits;
    }
}

bool AVIBackupAgent::writeSilence(IAudioEncoder& encoder, int32_t samples) {
    // The block is encoded once and reused, also for later files. A failure leaves the length at
    // 0, so the next call tries again.
    if (_silenceLength == 0) {
        const std::vector<uint8_t> zeros(2 * kSilenceSamples, 0);
        _silenceLength =
            std::max(encoder.encodeAudio(zeros.data(), 2 * kSilenceSamples, _encoded.data(), kEncodedBytes), 0);
    }
    if (_silenceLength <= 0) {
        return false;
    }
    // Three seconds at a time from the silence made once, then the rest.
    for (; samples >= kSilenceSamples; samples -= kSilenceSamples) {
        writeAudioChunk(_encoded.data(), _silenceLength);
    }
    if (samples > 0) {
        // Not in the audio buffer, which may hold the frame that follows the silence.
        const std::vector<uint8_t> zeros(2 * static_cast<size_t>(samples), 0);
        // Mu-law takes one byte per sample, so the sample count is also the room needed.
        std::vector<uint8_t> rest(static_cast<size_t>(samples));
        const int32_t length = encoder.encodeAudio(zeros.data(), 2 * samples, rest.data(), samples);
        if (length <= 0) {
            return false;
        }
        writeAudioChunk(rest.data(), length);
    }
    return true;
}

void AVIBackupAgent::writeAudioChunk(const uint8_t* data, int32_t length) {
    _avi->writeChunk(kAudioStream, data, static_cast<uint32_t>(length), true);
    ++_chunkCount;
    _bytes += even(static_cast<uint64_t>(length));
}

// Asks for G.711 mu-law but keeps the frame's vendor, model and variant in the request.
IAudioEncoder* AVIBackupAgent::muLawEncoder(const MediaFrame& frame) {
    CodecInfo codes;
    frame.codecInfo(codes);
    return _codecAdapter.audioEncoder(CodecInfo(codes.vendor(), codes.model(), CodecCodes::CodecG711,
                                                CodecCodes::SubTypePcmu, codes.variant()));
}

void AVIBackupAgent::AviBackupMediaWriter(const MediaFrame& frame) {
    // The clocks start with a picture, so there is nothing to place the sound against before that.
    if (!_avi || _frameCounter == 0) {
        return;
    }
    const auto stamp = static_cast<double>(frame.timeStamp());
    const auto scale = static_cast<double>(frame.timeScale());
    // For sound frames width() carries the sample rate. The buffer is resized to one second of
    // 16-bit samples: 32000 bytes at 16000 Hz.
    if (frame.width() != _audioSampleRate) {
        _audioSampleRate = frame.width();
        _pcm.assign(2 * static_cast<size_t>(_audioSampleRate), 0);
    }
    CodecInfo codes;
    frame.codecInfo(codes);
    const uint32_t codec = codes.codec();
    if (codec != CodecCodes::CodecG711 && codec != CodecCodes::CodecG726 && codec != CodecCodes::CodecApcm &&
        codec != CodecCodes::CodecPcm) {
        debugPrintln("[AviBackupMediaWriter] Not supported audio decoder ........");
        return;
    }
    // The time up to the cursor is already filled, by sound or by silence, so a frame starting
    // inside it is dropped rather than pushing later sound out of step.
    if (stamp < _audioCursor) {
        debugPrintln("_lastTimestampAudio = %lf, currTimestamp = %lf, diffMiliSec = %lf", _audioCursor, stamp,
                     millisecondsOf(_audioCursor - stamp, scale));
        return;
    }
    IAudioEncoder* encoder = nullptr;
    // Converted before any silence is written, so a frame that cannot be converted adds nothing to
    // the file. The encoder remains null when mu-law is passed through.
    const int32_t length = convertAudio(frame, codes, encoder);
    if (length <= 0) {
        return;
    }
    // Sound has no time stamps in the file: a frame that starts later than the sound written so far, by
    // more than its own length, gets the silence due before it, whatever the break; so does the first
    // frame after a pending silence. None when it is on time.
    const double gap = stamp - _audioCursor;
    // One byte is one sample at 8000 Hz: 160 bytes at scale 90000 last 1800 units, or 20 ms. A gap
    // of 4500 units exceeds that and gets 50 ms, 400 samples, of silence.
    if (_silencePending || gap > length * scale / 8000) {
        if (!encoder) {
            encoder = muLawEncoder(frame);
        }
        if (!encoder) {
            debugPrintln("[AviBackupMediaWriter] can't find audio encoder");
            return;
        }
        const auto samples = static_cast<int32_t>(std::lround(millisecondsOf(gap, scale) * kSamplesPerMs));
        // If the silence cannot be encoded, cursor and flag are not advanced here, though the
        // frame itself is still written.
        if (samples == 0 || writeSilence(*encoder, samples)) {
            _audioCursor += gap;
            _silencePending = false;
        }
    }
    writeAudioChunk(_audio.data(), length);
    _audioCursor += length * scale / 8000;
    _hasSound = true;
}

int32_t AVIBackupAgent::convertAudio(const MediaFrame& frame, const CodecInfo& codes,
                                     IAudioEncoder*& encoder) {
    const uint32_t codec = codes.codec();
    // Already in the target format, so it is copied unchanged without decoder or encoder.
    if (codec == CodecCodes::CodecG711 && codes.subType() == CodecCodes::SubTypePcmu) {
        _audio.assign(frame.payload(), frame.payload() + frame.payloadSize());
        return static_cast<int32_t>(frame.payloadSize());
    }
    auto pcmBytes = static_cast<int32_t>(_pcm.size());
    int32_t step = 1;
    if (codec == CodecCodes::CodecPcm) {
        // Limits the copy to the buffer and drops an odd last byte, since a sample takes two.
        pcmBytes = std::min(pcmBytes, static_cast<int32_t>(frame.payloadSize()) & ~1);
        std::memcpy(_pcm.data(), frame.payload(), static_cast<size_t>(pcmBytes));
    } else {
        IAudioDecoder* decoder = _codecAdapter.audioDecoder(codes);
        if (!decoder) {
            debugPrintln("[AviBackupMediaWriter] can't find audio decoder");
            return 0;
        }
        if (!decoder->decodeAudio(frame, _pcm.data(), pcmBytes)) {
            debugPrintln("[AviBackupMediaWriter] decodedAudio fail");
            return 0;
        }
    }
    if (codec == CodecCodes::CodecApcm || codec == CodecCodes::CodecPcm) {
        // These codecs may come at a higher rate and are brought down to 8000 Hz by keeping every
        // step-th sample; a rate not listed drops the frame.
        switch (_audioSampleRate) {
        case 8000:
            step = 1;
            break;
        case 16000:
            step = 2;
            break;
        case 32000:
            step = 4;
            break;
        default:
            debugPrintln("[AviBackupMediaWriter] no conversion from %u Hz", _audioSampleRate);
            return 0;
        }
    }
    auto* samples = reinterpret_cast<int16_t*>(_pcm.data());
    // 640 bytes at 16000 Hz are 320 samples; with step 2, 160 are kept. Compacting in place works
    // because the source index is not below the destination, and sample 0 already stands where it
    // belongs.
    const int32_t kept = pcmBytes / 2 / step;
    for (int32_t n = 1; n < kept; ++n) {
        samples[n] = samples[n * step];
    }
    // Handed back through the reference, so the caller can encode silence without another lookup.
    if (!encoder) {
        encoder = muLawEncoder(frame);
    }
    if (!encoder) {
        debugPrintln("[AviBackupMediaWriter] can't find audio encoder");
        return 0;
    }
    const int32_t capacity = std::max(kMuLawCapacity, kept);
    _audio.resize(static_cast<size_t>(capacity));
    return encoder->encodeAudio(_pcm.data(), kept * 2, _audio.data(), capacity);
}

void AVIBackupAgent::createAVI(const std::string& path, const MediaFrame& frame, const char* fourCC) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const bool fourByThree = isFourByThreeSize(width, height);
    std::unique_ptr<OpenDmlAviWriter> avi =
        OpenDmlAviWriter::open(path, fourByThree ? 3 : OpenDmlAviWriter::kNoAspect,
                               fourByThree ? 4 : OpenDmlAviWriter::kNoAspect, _riffLimit);
    // An errno of 0 is replaced by EIO, so the exception carries an error code.
    if (!avi) {
        throw SystemException(EXCEPTION_SITE(SystemException), errno != 0 ? errno : EIO);
    }
    // Video is added before audio, in the order of the stream numbers kVideoStream and
    // kAudioStream.
    avi->addVideoStream(width, height, kGridRate, fourCC, aviCodecData(frame));
    avi->addAudioStream(1, 8000, 8, 64000, kMuLawTag);
    avi->begin();
    // Taken over only after begin() has succeeded; if a step above throws, _avi stays empty.
    _avi = std::move(avi);
    _hasSound = false;
}

void AVIBackupAgent::closeFile() {
    // Moved out first, so that _avi is null even when close() throws and implHasOutput no longer
    // reports a file. The subtitles are then aborted instead of closed.
    std::unique_ptr<OpenDmlAviWriter> avi = std::move(_avi);
    try {
        if (avi) {
            avi->close();
        }
    } catch (...) {
        _subtitles.abort();
        throw;
    }
    _subtitles.close(_frameCounter);
}

bool AVIBackupAgent::implFinish() {
    // An error passes to the base, which writes it out and aborts.
    closeFile();
    _frameCounter = 0;
    return true;
}

void AVIBackupAgent::implAbort(int32_t) {
    // The writer is let go without the close() that finishes a file.
    _avi.reset();
    _subtitles.abort();
    _frameCounter = 0;
}

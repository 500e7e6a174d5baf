#include "backup/AVIBackupAgent.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backup/BackupTarget.h"
#include "backup/PictureSizeCode.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/CodecCodes.h"
#include "codec/IAudioDecoder.h"
#include "codec/IAudioEncoder.h"
#include "codec/MediaFrame.h"

namespace {
constexpr uint32_t kFrameIntervalUs = 16667;
constexpr double kGridRate = 60.0;
constexpr double kLongestGapMs = 2000;
constexpr double kSilenceStepMs = 3000;
constexpr uint32_t kFlushEvery = 300;
constexpr uint64_t kEstimateMargin = 2 * 1024 * 1024;
constexpr uint32_t kChunkOverhead = 32;
constexpr int32_t kSilenceSamples = 24000;
constexpr int32_t kEncodedBytes = 24000;
constexpr int32_t kMuLawCapacity = 8000;
constexpr int32_t kVideoStream = 0;
constexpr int32_t kAudioStream = 1;
constexpr int32_t kMuLawTag = 7;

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

AVIBackupAgent::AVIBackupAgent(uint64_t riffLimit)
    : _riffLimit(riffLimit), _pcm(2 * 8000), _encoded(kEncodedBytes, 0) {}

AVIBackupAgent::~AVIBackupAgent() = default;

double AVIBackupAgent::millisecondsOf(double units, double timeScale) {
    return timeScale > 0 ? units / (timeScale / 1000) : 0;
}

bool AVIBackupAgent::implPrepareToStart(const std::string& path, uint32_t) {
    const uint64_t free = freeSpace(path);
    if (free < kMinimumFreeSpace) {
        return false;
    }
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
    return true;
}

int32_t AVIBackupAgent::implWriteMediaFrame(const MediaFrame& frame) {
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
    const double intervalUnits = scale * kFrameIntervalUs / 1000000.0;
    CodecInfo codes;
    const uint32_t codec = frame.codecInfo(codes) ? codes.codec() : 0;
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const uint32_t payload = frame.payloadSize();
    const bool key = frame.sequence() == 0;

    if (!_avi) {
        _videoClock = stamp;
        _audioCursor = stamp;
        debugPrintln("start ====================_videotimestamp = %lf", stamp);
        _silencePending = true;
        _width = width;
        _height = height;
        _codec = codec;
        setOutputPath(targetPath());
        createAVI(targetPath(), width, height, fourCCOf(codec));
        _bytes = 0;
        _frameCounter = 0;
        _subtitles.open(targetPath(), frame.dateTime());
    } else if (codec != _codec || width != _width || height != _height ||
               (_bytes + payload >= kSplitBytes && key)) {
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
        createAVI(path, width, height, fourCCOf(codec));
        _frameCounter = 0;
        _subtitles.open(path, frame.dateTime());
    }
    _width = width;
    _height = height;

    if (stamp < _videoClock) {
        _videoClock = stamp;
        _audioCursor = stamp;
    }
    double gapMs = millisecondsOf(stamp - _videoClock, scale);
    if (gapMs > kLongestGapMs) {
        gapMs = 0;
        _videoClock = stamp;
        _audioCursor = stamp;
    }
    const bool flushDue = _frameCounter % kFlushEvery == 0;

    auto need = static_cast<int64_t>(gapMs * 1000);
    while (need >= 2 * static_cast<int64_t>(kFrameIntervalUs)) {
        _avi->writeChunk(kVideoStream, nullptr, 0, false);
        ++_chunkCount;
        ++_frameCounter;
        need -= kFrameIntervalUs;
        _videoClock += intervalUnits;
    }
    _avi->writeChunk(kVideoStream, frame.payload(), payload, key);
    ++_chunkCount;
    ++_frameCounter;
    if (stamp != _videoClock) {
        _videoClock += intervalUnits;
    }
    _bytes += even(payload);

    if (millisecondsOf(stamp - _audioCursor, scale) > kSilenceStepMs) {
        if (IAudioEncoder* encoder = muLawEncoder(frame)) {
            if (_silenceLength == 0) {
                const std::vector<uint8_t> zeros(2 * kSilenceSamples, 0);
                _silenceLength = std::max(
                    encoder->encodeAudio(zeros.data(), 2 * kSilenceSamples, _encoded.data(), kEncodedBytes),
                    0);
            }
            if (_silenceLength > 0) {
                writeAudioChunk(_encoded.data(), _silenceLength);
                _audioCursor += kSilenceStepMs * scale / 1000;
                _silencePending = true;
            }
        } else {
            debugPrintln("[AviBackupMediaWriter] can't find audio encoder");
        }
    }

    _subtitles.frame(frame.dateTime(), frame.sequence(), frame.extensionText6(), _frameCounter - 1);
    if (flushDue) {
        _avi->flush();
        _subtitles.flush();
    }
}

void AVIBackupAgent::writeAudioChunk(const uint8_t* data, int32_t length) {
    _avi->writeChunk(kAudioStream, data, static_cast<uint32_t>(length), true);
    ++_chunkCount;
    _bytes += even(static_cast<uint64_t>(length));
}

IAudioEncoder* AVIBackupAgent::muLawEncoder(const MediaFrame& frame) {
    CodecInfo codes;
    frame.codecInfo(codes);
    return _codecAdapter.audioEncoder(CodecInfo(codes.vendor(), codes.model(), CodecCodes::CodecG711,
                                                CodecCodes::SubTypePcmu, codes.variant()));
}

void AVIBackupAgent::AviBackupMediaWriter(const MediaFrame& frame) {
    if (!_avi || _frameCounter == 0) {
        return;
    }
    const auto stamp = static_cast<double>(frame.timeStamp());
    const auto scale = static_cast<double>(frame.timeScale());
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
    if (stamp < _audioCursor) {
        debugPrintln("_lastTimestampAudio = %lf, currTimestamp = %lf, diffMiliSec = %lf", _audioCursor, stamp,
                     millisecondsOf(_audioCursor - stamp, scale));
        return;
    }
    IAudioEncoder* encoder = nullptr;
    if (_silencePending) {
        encoder = muLawEncoder(frame);
        if (!encoder) {
            debugPrintln("[AviBackupMediaWriter] can't find audio encoder");
            return;
        }
        const double gap = stamp - _audioCursor;
        // At most the three seconds of silence that a video frame's lag check writes at a time.
        const int32_t samples = static_cast<int32_t>(
            std::min(millisecondsOf(gap, scale) * 8 + 1, static_cast<double>(kSilenceSamples + 1)));
        const std::vector<uint8_t> zeros(2 * static_cast<size_t>(samples), 0);
        _audio.resize(static_cast<size_t>(samples));
        const int32_t length = encoder->encodeAudio(zeros.data(), 2 * samples, _audio.data(), samples);
        if (length > 0) {
            writeAudioChunk(_audio.data(), length);
            _audioCursor += gap;
            _silencePending = false;
        }
    }
    const int32_t length = convertAudio(frame, codes, encoder);
    if (length > 0) {
        writeAudioChunk(_audio.data(), length);
        _audioCursor += length * scale / 8000;
    }
}

int32_t AVIBackupAgent::convertAudio(const MediaFrame& frame, const CodecInfo& codes,
                                     IAudioEncoder*& encoder) {
    const uint32_t codec = codes.codec();
    if (codec == CodecCodes::CodecG711 && codes.subType() == CodecCodes::SubTypePcmu) {
        _audio.assign(frame.payload(), frame.payload() + frame.payloadSize());
        return static_cast<int32_t>(frame.payloadSize());
    }
    auto pcmBytes = static_cast<int32_t>(_pcm.size());
    int32_t step = 1;
    if (codec == CodecCodes::CodecPcm) {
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
    const int32_t kept = pcmBytes / 2 / step;
    for (int32_t n = 1; n < kept; ++n) {
        samples[n] = samples[n * step];
    }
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

void AVIBackupAgent::createAVI(const std::string& path, int32_t width, int32_t height, const char* fourCC) {
    const bool fourByThree = isFourByThreeSize(width, height);
    std::unique_ptr<OpenDmlAviWriter> avi =
        OpenDmlAviWriter::open(path, fourByThree ? 3 : OpenDmlAviWriter::kNoAspect,
                               fourByThree ? 4 : OpenDmlAviWriter::kNoAspect, _riffLimit);
    if (!avi) {
        throw SystemException(EXCEPTION_SITE(SystemException), errno != 0 ? errno : EIO);
    }
    avi->addVideoStream(width, height, kGridRate, fourCC);
    avi->addAudioStream(1, 8000, 8, 64000, kMuLawTag);
    avi->begin();
    _avi = std::move(avi);
}

void AVIBackupAgent::closeFile() {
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
    _avi.reset();
    _subtitles.abort();
    _frameCounter = 0;
}

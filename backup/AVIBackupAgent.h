#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/BackupAgent.h"
#include "backup/BackupSubtitleFiles.h"
#include "backup/OpenDmlAviWriter.h"
#include "codec/CodecAdapter.h"

class IAudioEncoder;

// Backs recordings up into AVI files that ordinary players open: the video as recorded on a fixed
// 60 frames-per-second grid with empty chunks in the gaps, the audio converted to G.711 mu-law at 8 kHz
// and kept in step with the pictures (a file that receives none has no sound stream),
// SubRip and SAMI files with the recording's date and time. A change of codec or picture size, or a file
// nearing 4 GiB, starts a further file numbered "_01", "_02", ...
class AVIBackupAgent : public BackupAgent {
public:
    // Files larger than this (payload) are split at the next key frame.
    static constexpr uint64_t kSplitBytes = 0xF9C00000ull;
    static constexpr uint64_t kMinimumFreeSpace = 5 * 1024 * 1024;

    // riffLimit: where the files' RIFFs end and further AVIX RIFFs begin.
    explicit AVIBackupAgent(uint64_t riffLimit = OpenDmlAviWriter::kRiffLimit);
    ~AVIBackupAgent() override;

protected:
    bool implPrepareToStart(const std::string& path, uint32_t maxMediaSize) override;
    int32_t implWriteMediaFrame(const MediaFrame& frame) override;
    int32_t implWriteTextIn(const TextInFrame&) override { return 0; }
    int32_t implWriteData(const MediaFrame&) override { return 0; }
    bool implFinish() override;
    void implAbort(int32_t reason) override;
    bool implHasOutput() const override { return _avi != nullptr; }

private:
    // The video format takes the picture size and the codec data of the frame that begins the file.
    void createAVI(const std::string& path, const MediaFrame& frame, const char* fourCC);
    void writeVideoFrame(const MediaFrame& frame);
    // The empty slots before a picture at the stamp, and the rule for long gaps.
    void fillGridBefore(double stamp, double slotUnits);
    void fillEmptySlots(int64_t count, double slotUnits);
    // Encoded silence of that many samples, as audio chunks; false when it cannot be encoded.
    bool writeSilence(IAudioEncoder& encoder, int32_t samples);
    // One audio frame, converted to mu-law, after the silence it is due.
    void AviBackupMediaWriter(const MediaFrame& frame);
    // Decodes the frame into the PCM buffer and encodes it as mu-law into the audio buffer; the bytes
    // written, 0 when the frame is dropped.
    int32_t convertAudio(const MediaFrame& frame, const CodecInfo& codes, IAudioEncoder*& encoder);
    void writeAudioChunk(const uint8_t* data, int32_t length);
    // The mu-law encoder for a frame's codec codes; null when there is none.
    IAudioEncoder* muLawEncoder(const MediaFrame& frame);
    // Finishes the current file and its subtitles; raises SystemException when that fails.
    void closeFile();
    // Milliseconds of a time-stamp difference; 0 without a time scale.
    static double millisecondsOf(double units, double timeScale);

    uint64_t _riffLimit;
    std::unique_ptr<OpenDmlAviWriter> _avi;
    uint64_t _sizeLimit = 0;
    uint64_t _bytes = 0;
    uint32_t _chunkCount = 0;
    uint32_t _splitCounter = 0;
    uint32_t _codec = 0;
    int32_t _width = 0;
    int32_t _height = 0;
    double _videoClock = 0;
    double _audioCursor = 0;
    bool _silencePending = false;
    // The current file has received sound.
    bool _hasSound = false;
    int32_t _silenceLength = 0;
    uint32_t _frameCounter = 0;
    bool _writeFailed = false;
    uint16_t _audioSampleRate = 8000;
    std::vector<uint8_t> _pcm;
    std::vector<uint8_t> _encoded;
    std::vector<uint8_t> _audio;
    CodecAdapter _codecAdapter;
    BackupSubtitleFiles _subtitles;
};

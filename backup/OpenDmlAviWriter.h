#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/io_Writer.h"

// An AVI muxer with the OpenDML extensions: stream headers with room for super indexes, one chunk at a
// time with an index entry each, further RIFF-AVIX lists before a RIFF would outgrow its 32-bit size,
// and on closing the legacy idx1 index (single RIFF) or the standard and super indexes, with the header
// fields known only at the end. Every chunk reaches the file as soon as it is written.
class OpenDmlAviWriter {
public:
    // A RIFF, with the index it still owes, stays below this size.
    static constexpr uint64_t kRiffLimit = 1ull << 32;
    static constexpr int32_t kNoAspect = -1;

    OpenDmlAviWriter(const OpenDmlAviWriter&) = delete;
    OpenDmlAviWriter& operator=(const OpenDmlAviWriter&) = delete;
    ~OpenDmlAviWriter();

    // Creates the file; the frame aspect x:y goes into the video properties (kNoAspect: the picture's own
    // width to height). Null when the file cannot be created.
    static std::unique_ptr<OpenDmlAviWriter> open(const std::string& path, int32_t aspectX, int32_t aspectY,
                                                  uint64_t riffLimit = kRiffLimit);

    // The codec data (the stream's parameter sets) follows the video format's header.
    void addVideoStream(int32_t width, int32_t height, double frameRate, const char* handler,
                        std::vector<uint8_t> codecData = {});
    void addAudioStream(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample, int32_t bitRate,
                        int32_t formatTag);
    // Starts the first RIFF and writes the headers.
    void begin();
    // Appends a chunk to the stream; a key frame is flagged in the indexes.
    void writeChunk(int32_t stream, const void* data, uint32_t size, bool keyFrame);
    // Writes the pending bytes to the file.
    void flush();
    // Writes the indexes and fixes the headers up, then brings the file to the device and closes it. Streams
    // at the end of the list that received no chunk are left out of the headers (their lists become
    // JUNK), so that a file without sound has no sound stream.
    void close();

    // Whether the headers can state the size of an uncompressed picture of this size (3 bytes a pixel in
    // 32 bits).
    static bool holdsPictureSize(int32_t width, int32_t height);

    int32_t riffCount() const { return static_cast<int32_t>(_riffs.size()); }

private:
    struct IndexEntry {
        uint32_t flags;
        uint32_t offset; // from the RIFF's "movi" code
        uint32_t size;
    };
    struct Stream {
        int32_t kind = 0; // 0 video, 1 audio
        int32_t number = 0;
        uint32_t chunkCount = 0;
        std::vector<IndexEntry> index;
        uint64_t listPosition = 0;
        uint64_t ratePosition = 0;
        uint64_t lengthPosition = 0;
        uint64_t superIndexPosition = 0;
        int32_t width = 0;
        int32_t height = 0;
        double frameRate = 0;
        char handler[5] = {};
        std::vector<uint8_t> codecData;
        int32_t formatTag = 0;
        int32_t channels = 0;
        int32_t samplesPerSecond = 0;
        int32_t bitsPerSample = 0;
        int32_t bitRate = 0;
        uint64_t totalBytes = 0;
        uint32_t standardIndexCount = 0;
        char chunkId[5] = {};
        int32_t blockAlign() const;
        // In the stream's own units: pictures, or samples of audio.
        uint32_t durationOf(uint32_t chunks, uint64_t bytes) const;
    };
    struct Riff {
        uint64_t sizePosition;
        uint64_t moviSizePosition;
        uint64_t moviPosition; // of the "movi" code
    };

    OpenDmlAviWriter(std::unique_ptr<io_Writer> writer, int32_t aspectX, int32_t aspectY, uint64_t riffLimit);

    // Writes the tag and a zero size; answers where the size goes.
    uint64_t startTag(const char* tag);
    void endTag(uint64_t sizePosition);
    void writeMainHeader();
    void writeStreamList(Stream& stream);
    void writeVideoProperties(const Stream& stream);
    void startRiff(const char* type);
    // Ends the current RIFF: standard indexes when the file has several, the movi list, idx1 for the first.
    void endRiff(bool severalRiffs);
    void writeStandardIndexes();
    void writeLegacyIndex();
    void fixHeaders();
    uint32_t largestVideoCount() const;
    // The streams up to the last one that received a chunk.
    size_t keptStreamCount() const;
    // The bytes of indexes the current RIFF would still need with one more entry.
    uint64_t owedIndexBytes() const;

    std::unique_ptr<io_Writer> _writer;
    int32_t _aspectX;
    int32_t _aspectY;
    uint64_t _riffLimit;
    std::vector<Stream> _streams;
    std::vector<Riff> _riffs;
    uint64_t _mainHeaderPosition = 0;
    uint64_t _odmlPosition = 0;
    double _frameRate = 0;
};

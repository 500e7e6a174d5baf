/*
 * Writes an AVI file that can grow past the size of one RIFF by adding further "AVIX" RIFFs with
 * OpenDML indexes. The streams must be added before begin, which writes the headers; writeChunk
 * then appends data, and close completes the indexes and headers. Values unknown at the start get
 * placeholders or JUNK chunks of the final size, whose positions are remembered and overwritten
 * later. Each such patch returns to the end of the file, because the next write continues from
 * there.
 */
#include "backup/OpenDmlAviWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "basekit/DebugOutput.h"

namespace {
constexpr uint32_t kMainFlags = 0x10000;
constexpr uint32_t kHasIndex = 0x10;
constexpr uint32_t kSuggestedBuffer = 0x100000;
constexpr uint32_t kAudioSuggestedBuffer = 0x3000;
constexpr uint32_t kKeyFrameFlag = 0x10;
constexpr uint32_t kNotKeyBit = 0x80000000u;
// 24 bytes of header and 256 entries of 16 bytes.
constexpr uint32_t kSuperIndexBytes = 4120;
constexpr int32_t kSuperIndexEntries = 256;
// The "odml" name, the 8-byte "dmlh" chunk header and its 248 bytes of content.
constexpr uint32_t kOdmlBytes = 260;
constexpr uint32_t kDmlhBytes = 248;
constexpr uint32_t kPaddingBytes = 1016;
// The bytes of a standard index between its chunk header and its first entry.
constexpr uint32_t kStandardIndexHeader = 24;
constexpr uint32_t kChunkHeader = 8;
constexpr int32_t kVideo = 0;
constexpr int32_t kAudio = 1;
constexpr int32_t kPcmTag = 1;

// Two decimal digits of the stream number and the kind's letters.
void setChunkId(char id[5], int32_t number, const char* letters) {
    id[0] = static_cast<char>('0' + number / 10 % 10);
    id[1] = static_cast<char>('0' + number % 10);
    id[2] = letters[0];
    id[3] = letters[1];
    id[4] = '\0';
}
} // namespace

int32_t OpenDmlAviWriter::Stream::blockAlign() const {
    if (kind != kAudio) {
        return -1;
    }
    if (formatTag != kPcmTag) {
        return 4;
    }
    // Two channels of 16 bits give 4. The minimum of 4 keeps the quarter of this value, which the
    // stream header stores, at 1 or more, and the division in durationOf away from zero.
    return std::max(channels * ((bitsPerSample + 7) / 8), 4);
}

uint32_t OpenDmlAviWriter::Stream::durationOf(uint32_t chunks, uint64_t bytes) const {
    if (kind != kAudio) {
        return chunks;
    }
    // Audio is measured in units of a quarter of blockAlign, as in the stream header: with a
    // blockAlign of 4, 32000 bytes last 32000 units, which is 2 seconds at 16000 bytes per second.
    return static_cast<uint32_t>(bytes * 4 / static_cast<uint64_t>(blockAlign()));
}

bool OpenDmlAviWriter::holdsPictureSize(int32_t width, int32_t height) {
    // The negative test comes first, since a negative number would turn huge when cast. The
    // product of two 32-bit sizes and 3 still fits 64 bits; the limit is the 32-bit image size
    // field that writeStreamList fills.
    return width >= 0 && height >= 0 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 <= 0xFFFFFFFFull;
}

OpenDmlAviWriter::OpenDmlAviWriter(std::unique_ptr<io_Writer> writer, int32_t aspectX, int32_t aspectY,
                                   uint64_t riffLimit)
    : _writer(std::move(writer)), _aspectX(aspectX), _aspectY(aspectY), _riffLimit(riffLimit) {}

OpenDmlAviWriter::~OpenDmlAviWriter() = default;

std::unique_ptr<OpenDmlAviWriter> OpenDmlAviWriter::open(const std::string& path, int32_t aspectX,
                                                         int32_t aspectY, uint64_t riffLimit) {
    std::unique_ptr<io_Writer> writer = io_Writer::create(path);
    if (!writer) {
        std::fprintf(stderr, "Could not open file for writing\n");
        return nullptr;
    }
    return std::unique_ptr<OpenDmlAviWriter>(
        new OpenDmlAviWriter(std::move(writer), aspectX, aspectY, riffLimit));
}

void OpenDmlAviWriter::addVideoStream(int32_t width, int32_t height, double frameRate, const char* handler,
                                      std::vector<uint8_t> codecData) {
    Stream stream;
    stream.kind = kVideo;
    // The number is the stream's place in the list, and writeChunk finds the stream by it.
    stream.number = static_cast<int32_t>(_streams.size());
    stream.width = width;
    stream.height = height;
    stream.frameRate = frameRate;
    // A longer handler is cut to the buffer and still terminated.
    std::snprintf(stream.handler, sizeof stream.handler, "%s", handler);
    stream.codecData = std::move(codecData);
    setChunkId(stream.chunkId, stream.number, "dc");
    debugPrintln("STREAM: add stream %i to stream list", stream.number);
    _streams.push_back(stream);
}

void OpenDmlAviWriter::addAudioStream(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample,
                                      int32_t bitRate, int32_t formatTag) {
    Stream stream;
    stream.kind = kAudio;
    stream.number = static_cast<int32_t>(_streams.size());
    stream.channels = channels;
    stream.samplesPerSecond = samplesPerSecond;
    stream.bitsPerSample = bitsPerSample;
    stream.bitRate = bitRate;
    stream.formatTag = formatTag;
    setChunkId(stream.chunkId, stream.number, "wb");
    debugPrintln("STREAM: add stream %i to stream list", stream.number);
    _streams.push_back(stream);
}

// Returns the position of the size field, not of the tag; endTag needs exactly this value.
uint64_t OpenDmlAviWriter::startTag(const char* tag) {
    _writer->putFourCC(tag);
    const uint64_t sizePosition = _writer->tell();
    _writer->put32(0);
    return sizePosition;
}

void OpenDmlAviWriter::endTag(uint64_t sizePosition) {
    const uint64_t end = _writer->tell();
    // The size leaves out the tag and the size field itself: a field at 4 and an end at 1004 give
    // 996.
    const auto size = static_cast<uint32_t>(end - sizePosition - 4);
    debugPrintln("AVI:(%llu) closing tag at %llu with size %i", static_cast<unsigned long long>(end),
                 static_cast<unsigned long long>(sizePosition), static_cast<int32_t>(size));
    _writer->seek(sizePosition);
    _writer->put32(size);
    _writer->seek(end);
}

void OpenDmlAviWriter::begin() {
    // The first video stream sets the frame rate that fixHeaders stores in the main header.
    for (const Stream& stream : _streams) {
        if (stream.kind == kVideo) {
            _frameRate = stream.frameRate;
            break;
        }
    }
    startRiff("AVI ");
}

void OpenDmlAviWriter::startRiff(const char* type) {
    Riff riff{};
    riff.sizePosition = startTag("RIFF");
    _writer->putFourCC(type);
    // Only the first RIFF carries headers; the later ones hold just their "movi" list.
    if (_riffs.empty()) {
        const uint64_t headers = startTag("LIST");
        _writer->putFourCC("hdrl");
        writeMainHeader();
        for (Stream& stream : _streams) {
            writeStreamList(stream);
        }
        // Space for the extended header, hidden as JUNK so that readers skip it. close turns it
        // into a LIST only when the file has several RIFFs.
        _odmlPosition = _writer->tell();
        _writer->putFourCC("JUNK");
        _writer->put32(kOdmlBytes);
        _writer->putFourCC("odml");
        _writer->putFourCC("dmlh");
        _writer->put32(kDmlhBytes);
        _writer->putZeros(kDmlhBytes);
        endTag(headers);
        _writer->putFourCC("JUNK");
        _writer->put32(kPaddingBytes);
        _writer->putZeros(kPaddingBytes);
    }
    riff.moviSizePosition = startTag("LIST");
    // Chunk offsets count from the "movi" name, not from the list's start, so the first chunk of a
    // RIFF has offset 4.
    riff.moviPosition = _writer->tell();
    _writer->putFourCC("movi");
    _riffs.push_back(riff);
    debugPrintln("AVI: adding new RIFF (%i)", static_cast<int32_t>(_riffs.size()));
}

void OpenDmlAviWriter::writeMainHeader() {
    const Stream* video = nullptr;
    for (const Stream& stream : _streams) {
        if (stream.kind == kVideo) {
            video = &stream;
            break;
        }
    }
    debugPrintln("AVI: bad time base (%i/%i): set it later", 0, 0);
    _writer->putFourCC("avih");
    _writer->put32(56);
    // fixHeaders rewrites the five fields from here and the stream count at 24, so the order and
    // width of these fields must stay.
    _mainHeaderPosition = _writer->tell();
    _writer->put32(1000); // microseconds per frame until the end
    _writer->put32(0);    // maximum bytes per second: the time base, never set
    _writer->put32(0);
    _writer->put32(kMainFlags);
    _writer->put32(0);
    _writer->put32(0);
    _writer->put32(static_cast<uint32_t>(_streams.size()));
    _writer->put32(kSuggestedBuffer);
    _writer->put32(video ? static_cast<uint32_t>(video->width) : 0);
    _writer->put32(video ? static_cast<uint32_t>(video->height) : 0);
    _writer->putZeros(16);
}

void OpenDmlAviWriter::writeStreamList(Stream& stream) {
    // The position of the tag itself, because fixHeaders may change it from LIST to JUNK and back.
    stream.listPosition = _writer->tell();
    const uint64_t list = startTag("LIST");
    _writer->putFourCC("strl");
    _writer->putFourCC("strh");
    _writer->put32(56);
    const int32_t blockAlign = stream.blockAlign();
    if (stream.kind == kVideo) {
        _writer->putFourCC("vids");
        _writer->putFourCC(stream.handler);
        _writer->put32(0);
        _writer->put16(0);
        _writer->put16(0);
        _writer->put32(0);
        // Rate divided by scale gives frames per second: 29.97 is stored as 29970 over 1000.
        // Without a usable rate, 15000 stands for 15.
        _writer->put32(1000);
        stream.ratePosition = _writer->tell();
        _writer->put32(stream.frameRate > 0.001 ? static_cast<uint32_t>(stream.frameRate * 1000 + 0.5)
                                                : 15000);
        _writer->put32(0);
        stream.lengthPosition = _writer->tell();
        _writer->put32(0);
        _writer->put32(kSuggestedBuffer);
        _writer->put32(0xFFFFFFFFu);
        _writer->put32(0);
        _writer->put16(0);
        _writer->put16(0);
        _writer->put16(static_cast<uint16_t>(stream.width));
        _writer->put16(static_cast<uint16_t>(stream.height));

        // The header, then the codec data, padded to an even size.
        const auto codecBytes = static_cast<uint32_t>(stream.codecData.size());
        _writer->putFourCC("strf");
        // The chunk size includes the padding, the header's own size does not: 5 bytes of codec
        // data give 46 here and 45 below.
        _writer->put32(40 + codecBytes + (codecBytes & 1));
        _writer->put32(40 + codecBytes);
        _writer->put32(static_cast<uint32_t>(stream.width));
        _writer->put32(static_cast<uint32_t>(stream.height));
        _writer->put16(1);
        _writer->put16(24);
        // Uncompressed pictures have compression 0 instead of a codec name.
        if (std::strncmp(stream.handler, "DIB", 3) == 0) {
            _writer->put32(0);
        } else {
            _writer->putFourCC(stream.handler);
        }
        _writer->put32(static_cast<uint32_t>(static_cast<uint64_t>(stream.width) *
                                             static_cast<uint64_t>(stream.height) * 3));
        _writer->putZeros(16);
        if (codecBytes > 0) {
            _writer->putBytes(stream.codecData.data(), codecBytes);
            _writer->putZeros(codecBytes & 1);
        }
    } else {
        _writer->putFourCC("auds");
        _writer->put32(1);
        _writer->put32(0);
        _writer->put16(0);
        _writer->put16(0);
        _writer->put32(0);
        // The scale is a quarter of blockAlign and the rate is bytes per second, so the length
        // from durationOf, times scale over rate, gives seconds.
        _writer->put32(static_cast<uint32_t>(blockAlign / 4));
        stream.ratePosition = _writer->tell();
        _writer->put32(static_cast<uint32_t>(stream.bitRate / 8));
        _writer->put32(0);
        stream.lengthPosition = _writer->tell();
        _writer->put32(0);
        _writer->put32(kAudioSuggestedBuffer);
        _writer->put32(0xFFFFFFFFu);
        _writer->put32(static_cast<uint32_t>(blockAlign / 4));
        _writer->putZeros(8);

        _writer->putFourCC("strf");
        _writer->put32(18);
        _writer->put16(static_cast<uint16_t>(stream.formatTag));
        _writer->put16(static_cast<uint16_t>(stream.channels));
        _writer->put32(static_cast<uint32_t>(stream.samplesPerSecond));
        _writer->put32(static_cast<uint32_t>(stream.bitRate / 8));
        _writer->put16(static_cast<uint16_t>(blockAlign / 4));
        _writer->put16(static_cast<uint16_t>(stream.bitsPerSample));
        _writer->put16(0);
    }

    // Reserves the super index at its full size as JUNK. writeStandardIndexes renames it to "indx"
    // with the first entry; a file of one RIFF keeps it hidden.
    stream.superIndexPosition = _writer->tell();
    _writer->putFourCC("JUNK");
    _writer->put32(kSuperIndexBytes);
    // Each entry has four 32-bit words: a 64-bit position, a size and a duration.
    _writer->put16(4);
    _writer->putByte(0);
    _writer->putByte(0);
    _writer->put32(0);
    _writer->putFourCC(stream.chunkId);
    _writer->putZeros(12 + 16 * kSuperIndexEntries);
    if (stream.kind == kVideo) {
        writeVideoProperties(stream);
    }
    endTag(list);
}

void OpenDmlAviWriter::writeVideoProperties(const Stream& stream) {
    const auto width = static_cast<uint32_t>(stream.width);
    const auto height = static_cast<uint32_t>(stream.height);
    _writer->putFourCC("vprp");
    _writer->put32(68);
    _writer->put32(0);
    _writer->put32(0);
    // Twice the frame rate, rounded: 25 frames per second give 50.
    _writer->put32(static_cast<uint32_t>(stream.frameRate * 2 + 0.5));
    _writer->put32(width);
    _writer->put32(height);
    // The picture's own dimensions serve as the ratio unless both aspect values are given.
    if (_aspectX != kNoAspect && _aspectY != kNoAspect) {
        _writer->put16(static_cast<uint16_t>(_aspectX));
        _writer->put16(static_cast<uint16_t>(_aspectY));
    } else {
        _writer->put16(static_cast<uint16_t>(height));
        _writer->put16(static_cast<uint16_t>(width));
    }
    _writer->put32(width);
    _writer->put32(height);
    // One field per frame, so a single field description of 32 bytes follows.
    _writer->put32(1);
    _writer->put32(height);
    _writer->put32(width);
    _writer->put32(height);
    _writer->put32(width);
    _writer->putZeros(16);
}

// Counts the index bytes the current RIFF would need if it ended after one more chunk. That chunk
// may belong to any stream, so each stream is charged for one extra entry. One stream with 10
// chunks in the first RIFF owes 8 + 24 + 88 bytes, plus 8 + 176 for the legacy index, 304 in all.
uint64_t OpenDmlAviWriter::owedIndexBytes() const {
    uint64_t owed = 0;
    uint64_t entries = 1;
    for (const Stream& stream : _streams) {
        owed += kChunkHeader + kStandardIndexHeader + 8 * (stream.index.size() + 1);
        entries += stream.index.size();
    }
    if (_riffs.size() == 1) {
        owed += kChunkHeader + 16 * entries;
    }
    return owed;
}

void OpenDmlAviWriter::writeChunk(int32_t number, const void* data, uint32_t size, bool keyFrame) {
    // An unknown stream number throws std::out_of_range before anything is written.
    Stream& stream = _streams.at(static_cast<size_t>(number));
    const uint64_t chunkBytes = kChunkHeader + size + (size & 1);
    bool riffHoldsChunks = false;
    // A RIFF is ended only when it already holds a chunk. A chunk too big for the limit therefore
    // gets a RIFF to itself instead of leaving an empty one behind.
    for (const Stream& each : _streams) {
        riffHoldsChunks = riffHoldsChunks || !each.index.empty();
    }
    const uint64_t riffData = _riffs.back().sizePosition + 4;
    // Tested before writing, with the indexes included, so that they still fit behind the last
    // chunk.
    if (riffHoldsChunks && _writer->tell() + chunkBytes + owedIndexBytes() - riffData >= _riffLimit) {
        endRiff(true);
        startRiff("AVIX");
    }
    ++stream.chunkCount;
    if (stream.kind == kAudio) {
        stream.totalBytes += size;
    }
    // Recorded after a possible change of RIFF, since the offset counts from the current "movi".
    // It points at the chunk's header, and the size excludes the padding byte.
    stream.index.push_back({keyFrame ? kKeyFrameFlag : 0,
                            static_cast<uint32_t>(_writer->tell() - _riffs.back().moviPosition), size});
    _writer->putFourCC(stream.chunkId);
    _writer->put32(size);
    _writer->putBytes(data, size);
    // Chunks start at even positions; the padding is not part of the stored size.
    if (size & 1) {
        _writer->putByte(0);
    }
    _writer->flush();
}

// The order follows the file's nesting: standard indexes lie inside the "movi" list, so they come
// before it is closed, and the legacy index lies after the list but inside the first RIFF. The
// entries are dropped only at the end, because both kinds of index read them.
void OpenDmlAviWriter::endRiff(bool severalRiffs) {
    const Riff riff = _riffs.back();
    if (severalRiffs) {
        writeStandardIndexes();
    }
    endTag(riff.moviSizePosition);
    if (_riffs.size() == 1) {
        writeLegacyIndex();
    }
    endTag(riff.sizePosition);
    for (Stream& stream : _streams) {
        stream.index.clear();
    }
}

void OpenDmlAviWriter::writeStandardIndexes() {
    const Riff& riff = _riffs.back();
    for (Stream& stream : _streams) {
        // The super index has 256 places, so a stream that has filled them gets no further
        // standard index.
        if (stream.index.empty() || stream.standardIndexCount >= static_cast<uint32_t>(kSuperIndexEntries)) {
            // A stream without chunks in this RIFF has no standard index here, nor a super index entry.
            continue;
        }
        const uint64_t position = _writer->tell();
        const auto entries = static_cast<uint32_t>(stream.index.size());
        uint64_t bytes = 0;
        const char tag[5] = {'i', 'x', static_cast<char>('0' + stream.number / 10 % 10),
                             static_cast<char>('0' + stream.number % 10), '\0'};
        _writer->putFourCC(tag);
        _writer->put32(entries * 8 + kStandardIndexHeader);
        _writer->put16(2);
        _writer->putByte(0);
        _writer->putByte(1);
        _writer->put32(entries);
        _writer->putFourCC(stream.chunkId);
        // Base for the entries' 32-bit offsets, which lets chunks lie beyond 4 GB in the file.
        _writer->put64(riff.moviPosition);
        _writer->put32(0);
        for (const IndexEntry& entry : stream.index) {
            // These offsets point at the data, past the 8-byte header: a first chunk at offset 4
            // is listed as 12.
            _writer->put32(entry.offset + kChunkHeader);
            // The top bit marks a chunk that is not a key frame: 1000 bytes become 0x800003E8.
            _writer->put32(entry.size | ((entry.flags & kKeyFrameFlag) ? 0 : kNotKeyBit));
            bytes += entry.size;
        }
        _writer->flush();
        debugPrintln("AVI: wrote ix %s with %i entries", tag, static_cast<int32_t>(entries));

        const uint32_t slot = stream.standardIndexCount++;
        const uint64_t end = _writer->tell();
        // Enters the new index in the super index: the number of entries is at 12, and the entries
        // start at 32, behind the chunk header and 24 bytes of fields. Slot 2 is therefore at 64.
        _writer->seek(stream.superIndexPosition);
        _writer->putFourCC("indx");
        _writer->seek(stream.superIndexPosition + 12);
        _writer->put32(stream.standardIndexCount);
        _writer->seek(stream.superIndexPosition + 8 + 24 + 16 * static_cast<uint64_t>(slot));
        _writer->put64(position);
        // Unlike the size in the index's own header, this one includes the 8 bytes of chunk
        // header.
        _writer->put32(entries * 8 + kStandardIndexHeader + kChunkHeader);
        _writer->put32(stream.durationOf(entries, bytes));
        _writer->seek(end);
    }
}

void OpenDmlAviWriter::writeLegacyIndex() {
    struct Entry {
        IndexEntry entry;
        const Stream* stream;
    };
    std::vector<Entry> entries;
    for (const Stream& stream : _streams) {
        for (const IndexEntry& entry : stream.index) {
            entries.push_back({entry, &stream});
        }
    }
    // The entries were gathered stream by stream, but the index lists chunks in file order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.entry.offset < b.entry.offset ||
               (a.entry.offset == b.entry.offset && a.stream->number < b.stream->number);
    });
    _writer->putFourCC("idx1");
    _writer->put32(static_cast<uint32_t>(entries.size() * 16));
    for (const Entry& each : entries) {
        _writer->putFourCC(each.stream->chunkId);
        _writer->put32(each.entry.flags);
        _writer->put32(each.entry.offset);
        _writer->put32(each.entry.size);
    }
    debugPrintln("AVI: wrote idx1");
    // The first RIFF is still open here; fixHeaders returns to the end, so that endRiff can then
    // close it with the right size.
    fixHeaders();
}

uint32_t OpenDmlAviWriter::largestVideoCount() const {
    uint32_t largest = 0;
    for (const Stream& stream : _streams) {
        if (stream.kind == kVideo) {
            largest = std::max(largest, stream.chunkCount);
        }
    }
    return largest;
}

// Only empty streams at the end of the list are dropped. One in the middle must stay, because
// chunk names carry stream numbers and later streams would no longer match theirs: chunk counts 5,
// 0, 3, 0 keep three streams.
size_t OpenDmlAviWriter::keptStreamCount() const {
    size_t kept = _streams.size();
    while (kept > 0 && _streams[kept - 1].chunkCount == 0) {
        --kept;
    }
    return kept;
}

// Stores the totals reached so far. It runs when the first RIFF ends and, for a file of several
// RIFFs, once more from close with the final values.
void OpenDmlAviWriter::fixHeaders() {
    _writer->flush();
    const uint64_t end = _writer->tell();
    debugPrintln("AVI: file size = %llu", static_cast<unsigned long long>(end));
    for (const Stream& stream : _streams) {
        if (stream.kind == kVideo && stream.frameRate > 0.001) {
            const auto rate = static_cast<uint32_t>(stream.frameRate * 1000 + 0.5);
            debugPrintln("AVI: storing rate(%i)", static_cast<int32_t>(rate));
            _writer->seek(stream.ratePosition);
            _writer->put32(rate);
        }
        _writer->seek(stream.lengthPosition);
        _writer->put32(stream.durationOf(stream.chunkCount, stream.totalBytes));
    }
    // Also when the first RIFF ends: a stream may receive its first chunk later.
    const size_t kept = keptStreamCount();
    for (size_t n = 0; n < _streams.size(); ++n) {
        _writer->seek(_streams[n].listPosition);
        _writer->putFourCC(n < kept ? "LIST" : "JUNK");
    }
    _writer->seek(_mainHeaderPosition + 24);
    _writer->put32(static_cast<uint32_t>(kept));
    _writer->seek(_mainHeaderPosition);
    // Microseconds per frame: 25 frames per second give 40000. Without a usable rate the initial
    // 1000 stays.
    _writer->put32(_frameRate > 0.001 ? static_cast<uint32_t>(1000000 / _frameRate + 0.5) : 1000);
    _writer->put32(0);
    _writer->put32(0);
    // The index flag is set only now, as the legacy index has been written by this time.
    _writer->put32(kMainFlags | kHasIndex);
    _writer->put32(largestVideoCount());
    _writer->seek(end);
}

void OpenDmlAviWriter::flush() {
    _writer->flush();
}

void OpenDmlAviWriter::close() {
    // begin must have run, since endRiff works on the last RIFF. With a single RIFF, the legacy
    // index step already fixes the headers; otherwise it ran long ago, so the headers are fixed
    // again below.
    if (_riffs.size() == 1) {
        endRiff(false);
    } else {
        endRiff(true);
        const uint64_t end = _writer->tell();
        _writer->seek(_odmlPosition);
        _writer->putFourCC("LIST");
        // Skips the list header, the "odml" name and the "dmlh" chunk header, 8 + 4 + 8 bytes, to
        // the frame count of the whole file.
        _writer->seek(_odmlPosition + 20);
        _writer->put32(largestVideoCount());
        _writer->seek(end);
        fixHeaders();
    }
    _writer->close();
}

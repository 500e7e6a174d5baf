/*
 * Writes the contents of an MP4 file's type, movie, track, media, handler and data reference
 * boxes, field by field in file order. The sizes of these contents are computed apart, in the
 * class definitions, so a field added or removed here needs the same change there, or the box
 * sizes no longer match the bytes. Times, numbers and dimensions are read at the moment of
 * writing, so they must be final by then.
 */
#include "backup/Mp4HeaderBoxes.h"

#include <ctime>

namespace {
constexpr uint64_t kSecondsFrom1904To1970 = 2082844800ull;

void putMatrix(BoxSink& sink, const Matrix& matrix) {
    for (uint32_t value : matrix) {
        sink.put32(value);
    }
}
} // namespace

uint32_t TimeInformation::now() {
    // The sum is made in 64 bits and only its low 32 bits are kept, so it wraps past 4294967295.
    return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + kSecondsFrom1904To1970);
}

FileTypeBox::FileTypeBox(const char* majorBrand, uint32_t minorVersion,
                         std::vector<std::string> compatibleBrands)
    : BoxMP4("ftyp"), _major(majorBrand), _minor(minorVersion), _compatible(std::move(compatibleBrands)) {}

void FileTypeBox::writeContent(BoxSink& sink) const {
    sink.putType(_major.c_str());
    sink.put32(_minor);
    for (const std::string& brand : _compatible) {
        sink.putType(brand.c_str());
    }
}

void MovieHeaderBox::writeFullContent(BoxSink& sink) const {
    sink.put32(times.creationTime);
    sink.put32(times.modificationTime);
    sink.put32(times.timeScale);
    sink.put32(times.duration);
    // Playback rate 1.0 as 16.16 fixed point; the volume after it is 1.0 as 8.8.
    sink.put32(0x00010000);
    sink.put16(0x0100);
    sink.putZeros(10);
    putMatrix(sink, kIdentityMatrix);
    sink.putZeros(24);
    sink.put32(nextTrackId);
}

void TrackHeaderBox::writeFullContent(BoxSink& sink) const {
    sink.put32(times.creationTime);
    sink.put32(times.modificationTime);
    sink.put32(trackId);
    sink.put32(0);
    sink.put32(times.duration);
    sink.putZeros(8);
    sink.put16(0); // layer
    sink.put16(0); // alternate group
    sink.put16(0x0100);
    sink.putZeros(2);
    putMatrix(sink, matrix);
    // Whole pixels become 16.16 fixed point: 704 gives 0x02C00000.
    sink.put32(width * 65536);
    sink.put32(height * 65536);
}

void MediaHeaderBox::writeFullContent(BoxSink& sink) const {
    sink.put32(times.creationTime);
    sink.put32(times.modificationTime);
    sink.put32(times.timeScale);
    sink.put32(times.duration);
    sink.put16(0);
    sink.put16(0);
}

void HandlerBox::writeFullContent(BoxSink& sink) const {
    sink.put32(0);
    sink.putType(_handler.c_str());
    sink.putZeros(12);
    sink.put8(0); // the empty name
}

void DataReferenceBox::writeFullContent(BoxSink& sink) const {
    sink.put32(1);
    _url.write(sink);
}

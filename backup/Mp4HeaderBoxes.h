/*
 * Defines the header boxes of an MP4 file as pairs of a size function and a write function that
 * must agree byte for byte. The caller fills the public fields, and the base classes get the box
 * type and, for full boxes, the version and flags. The size functions count only what the matching
 * write function puts, not the version and flags. Movie, track and media headers each hold their
 * own copy of the times.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/BoxMP4.h"

// The boxes of an MP4 file's movie and track headers.

class FileTypeBox : public BoxMP4 {
public:
    FileTypeBox(const char* majorBrand, uint32_t minorVersion, std::vector<std::string> compatibleBrands);
    void writeContent(BoxSink& sink) const override;
    // Major brand and minor version take 8 bytes, each compatible brand 4: two brands make 16.
    uint64_t contentSize() const override { return 8 + 4 * _compatible.size(); }

private:
    std::string _major;
    uint32_t _minor;
    std::vector<std::string> _compatible;
};

// "isom", 512, compatible with "isom" and "mp41".
class ISOBaseMediaFileTypeBox : public FileTypeBox {
public:
    ISOBaseMediaFileTypeBox() : FileTypeBox("isom", 512, {"isom", "mp41"}) {}
};

using Matrix = std::array<uint32_t, 9>;
// The first two diagonal values are 1.0 in 16.16 fixed point, the last is 1.0 in 2.30.
constexpr Matrix kIdentityMatrix = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

// Creation and modification times (seconds since 1904), time scale and duration of a movie, track or
// media header.
struct TimeInformation {
    uint32_t creationTime = 0;
    uint32_t modificationTime = 0;
    // Units per second for the duration: with 1000, a duration of 5000 is 5 seconds.
    uint32_t timeScale = 1000;
    uint32_t duration = 0;

    // Now, in seconds since 1904-01-01, as 32 bits.
    static uint32_t now();
};

class MovieHeaderBox : public FullBox {
public:
    MovieHeaderBox() : FullBox("mvhd", 0, 0) {}
    // 20 bytes up to the rate, 12 for volume and reserved bytes, 36 for the matrix, 24 zeros and 4
    // for the next track number.
    uint64_t fullContentSize() const override { return 96; }
    void writeFullContent(BoxSink& sink) const override;

    TimeInformation times;
    uint32_t nextTrackId = 1;
};

class TrackHeaderBox : public FullBox {
public:
    // Flags 7 mark the track as enabled, used in the movie and used in the preview.
    TrackHeaderBox() : FullBox("tkhd", 0, 7) {}
    uint64_t fullContentSize() const override { return 80; }
    void writeFullContent(BoxSink& sink) const override;

    TimeInformation times; // the time scale is not written
    uint32_t trackId = 1;
    Matrix matrix = kIdentityMatrix;
    // In whole pixels; the writer scales them to fixed point.
    uint32_t width = 0;
    uint32_t height = 0;
};

class MediaHeaderBox : public FullBox {
public:
    MediaHeaderBox() : FullBox("mdhd", 0, 0) {}
    uint64_t fullContentSize() const override { return 20; }
    void writeFullContent(BoxSink& sink) const override;

    TimeInformation times;
};

class HandlerBox : public FullBox {
public:
    explicit HandlerBox(const char* handlerType) : FullBox("hdlr", 0, 0), _handler(handlerType) {}
    uint64_t fullContentSize() const override { return 21; }
    void writeFullContent(BoxSink& sink) const override;

private:
    std::string _handler;
};

class VideoMediaHeaderBox : public FullBox {
public:
    VideoMediaHeaderBox() : FullBox("vmhd", 0, 1) {}
    uint64_t fullContentSize() const override { return 8; }
    void writeFullContent(BoxSink& sink) const override { sink.putZeros(8); }
};

class DataEntryUrlBox : public FullBox {
public:
    // Flag 1 says that the media is in the same file, so no address follows and the content is
    // empty.
    DataEntryUrlBox() : FullBox("url ", 0, 1) {}
    uint64_t fullContentSize() const override { return 0; }
    void writeFullContent(BoxSink&) const override {}
};

// One entry: the media data lies in this file.
class DataReferenceBox : public FullBox {
public:
    DataReferenceBox() : FullBox("dref", 0, 0) {}
    uint64_t fullContentSize() const override { return 4 + _url.totalSize(); }
    void writeFullContent(BoxSink& sink) const override;

private:
    DataEntryUrlBox _url;
};

class DataInformationBox : public ContainerBox {
public:
    // The container gets the address of a member, which is already constructed when this body
    // runs.
    DataInformationBox() : ContainerBox("dinf") { add(&_reference); }

private:
    DataReferenceBox _reference;
};

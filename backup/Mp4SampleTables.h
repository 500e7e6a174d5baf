#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "backup/BoxMP4.h"
#include "backup/PictureSizeCode.h"

using ParameterSet = std::vector<uint8_t>;

// The decoder configuration of an "avc1" entry: its parameter sets.
class AVCConfigurationBox : public BoxMP4 {
public:
    static constexpr size_t kMaxSequenceSets = 31;
    static constexpr size_t kMaxPictureSets = 255;

    AVCConfigurationBox() : BoxMP4("avcC") {}
    void writeContent(BoxSink& sink) const override;
    uint64_t contentSize() const override;

    std::vector<ParameterSet> sequenceSets;
    std::vector<ParameterSet> pictureSets;
};

// The shape of the pixels ("pasp"): horizontal and vertical spacing.
class PixelAspectRatioBox : public BoxMP4 {
public:
    PixelAspectRatioBox() : BoxMP4("pasp") {}
    void writeContent(BoxSink& sink) const override;
    uint64_t contentSize() const override { return 8; }

    PixelAspect aspect;
};

// One H.264 sample description; a picture of one of the 4:3 sizes gets the pixel shape that shows it so.
class AVCVisualSampleEntry : public BoxMP4 {
public:
    AVCVisualSampleEntry() : BoxMP4("avc1") {}
    void writeContent(BoxSink& sink) const override;
    uint64_t contentSize() const override;
    void setSize(uint16_t pictureWidth, uint16_t pictureHeight);

    uint16_t width = 0;
    uint16_t height = 0;
    AVCConfigurationBox configuration;
    PixelAspectRatioBox pixelAspect;
};

class SampleDescriptionBox : public FullBox {
public:
    SampleDescriptionBox() : FullBox("stsd", 0, 0) {}
    uint64_t fullContentSize() const override;
    void writeFullContent(BoxSink& sink) const override;

    std::vector<std::unique_ptr<AVCVisualSampleEntry>> entries;
};

// A full box whose content is an entry count and the entries' 32- or 64-bit words.
template <size_t Words, bool Wide = false> class SampleTableEntriesBox : public FullBox {
public:
    using Entry = std::array<uint64_t, Words>;
    explicit SampleTableEntriesBox(const char* type) : FullBox(type, 0, 0) {}
    uint64_t fullContentSize() const override { return 4 + entries.size() * Words * (Wide ? 8 : 4); }
    void writeFullContent(BoxSink& sink) const override {
        sink.put32(static_cast<uint32_t>(entries.size()));
        for (const Entry& entry : entries) {
            for (uint64_t word : entry) {
                Wide ? sink.put64(word) : sink.put32(static_cast<uint32_t>(word));
            }
        }
    }
    std::vector<Entry> entries;
};

// (sample count, sample delta) pairs.
using TimeToSampleBox = SampleTableEntriesBox<2>;
// 1-based numbers of the samples that begin with an IDR slice.
using SyncSampleBox = SampleTableEntriesBox<1>;
// (first chunk, samples per chunk, sample description index).
using SampleToChunkBox = SampleTableEntriesBox<3>;
// 64-bit file offsets, one chunk per sample.
using ChunkOffsetBox = SampleTableEntriesBox<1, true>;

class SampleSizeBox : public FullBox {
public:
    SampleSizeBox() : FullBox("stsz", 0, 0) {}
    uint64_t fullContentSize() const override { return 8 + 4 * sizes.size(); }
    void writeFullContent(BoxSink& sink) const override;

    std::vector<uint32_t> sizes;
};

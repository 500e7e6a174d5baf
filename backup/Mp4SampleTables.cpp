/*
 * Writes the sample description with its H.264 configuration and the table of sample sizes. The
 * description writes its entries, and each entry writes its configuration and, when needed, its
 * pixel shape as nested boxes, so every outer size is built from the inner ones. Each size
 * function must follow the same conditions as its write function.
 */
#include "backup/Mp4SampleTables.h"

#include <cstring>

void AVCConfigurationBox::writeContent(BoxSink& sink) const {
    // Profile, compatibility and level are bytes 1 to 3 of the first sequence set, behind its unit
    // header byte, so that set needs at least 4 bytes. Without a set they are written as 0.
    const ParameterSet* first = sequenceSets.empty() ? nullptr : &sequenceSets.front();
    sink.put8(1);
    sink.put8(first ? (*first)[1] : 0);
    sink.put8(first ? (*first)[2] : 0);
    sink.put8(first ? (*first)[3] : 0);
    // The low two bits hold the length size minus one: 3 means that units in the samples carry
    // 4-byte lengths.
    sink.put8(0xFF);
    // The count has only the low five bits, hence the limit of 31; two sets give 0xE2.
    sink.put8(static_cast<uint8_t>(0xE0 | sequenceSets.size()));
    for (const ParameterSet& set : sequenceSets) {
        sink.put16(static_cast<uint16_t>(set.size()));
        sink.putBytes(set.data(), set.size());
    }
    sink.put8(static_cast<uint8_t>(pictureSets.size()));
    for (const ParameterSet& set : pictureSets) {
        sink.put16(static_cast<uint16_t>(set.size()));
        sink.putBytes(set.data(), set.size());
    }
}

uint64_t AVCConfigurationBox::contentSize() const {
    // Six bytes before the sequence sets and the picture set count.
    uint64_t size = 7;
    for (const ParameterSet& set : sequenceSets) {
        size += 2 + set.size();
    }
    for (const ParameterSet& set : pictureSets) {
        size += 2 + set.size();
    }
    return size;
}

void AVCVisualSampleEntry::writeContent(BoxSink& sink) const {
    static const char kCompressor[] = "AVC Coding";
    sink.putZeros(6);
    sink.put16(1); // data reference index
    sink.put16(0);
    sink.put16(0);
    sink.putZeros(12);
    sink.put16(width);
    sink.put16(height);
    sink.put32(0x00480000);
    sink.put32(0x00480000);
    sink.put32(0);
    sink.put16(1); // frame count
    sink.put8(static_cast<uint8_t>(std::strlen(kCompressor)));
    sink.putBytes(reinterpret_cast<const uint8_t*>(kCompressor), std::strlen(kCompressor));
    // The name field is always 32 bytes: the length byte, the 10 characters and here 21 zeros.
    sink.putZeros(31 - std::strlen(kCompressor));
    sink.put16(24);
    sink.put16(0xFFFF);
    configuration.write(sink);
    if (!pixelAspect.aspect.square()) {
        pixelAspect.write(sink);
    }
}

uint64_t AVCVisualSampleEntry::contentSize() const {
    // The fixed fields take 78 bytes; the pixel shape counts only when writeContent writes it.
    return 78 + configuration.totalSize() + (pixelAspect.aspect.square() ? 0 : pixelAspect.totalSize());
}

void AVCVisualSampleEntry::setSize(uint16_t pictureWidth, uint16_t pictureHeight) {
    width = pictureWidth;
    height = pictureHeight;
    pixelAspect.aspect = pixelAspectOf(pictureWidth, pictureHeight);
}

void PixelAspectRatioBox::writeContent(BoxSink& sink) const {
    sink.put32(aspect.horizontal);
    sink.put32(aspect.vertical);
}

uint64_t SampleDescriptionBox::fullContentSize() const {
    uint64_t size = 4;
    for (const auto& entry : entries) {
        size += entry->totalSize();
    }
    return size;
}

void SampleDescriptionBox::writeFullContent(BoxSink& sink) const {
    sink.put32(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        entry->write(sink);
    }
}

void SampleSizeBox::writeFullContent(BoxSink& sink) const {
    // A common size of 0 means that each sample's size is listed below.
    sink.put32(0);
    sink.put32(static_cast<uint32_t>(sizes.size()));
    for (uint32_t size : sizes) {
        sink.put32(size);
    }
}

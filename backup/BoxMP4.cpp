/*
 * Serialises a tree of MP4 boxes into a BoxSink, most significant byte first. A parent's size goes
 * out before its children, so write first asks contentSize, which in a ContainerBox sums the
 * totals of the whole subtree, and then emits the content. Nothing is patched afterwards:
 * contentSize must equal what writeContent emits, and boxes must not change in between.
 */
#include "backup/BoxMP4.h"

#include <cstring>

void BoxSink::put16(uint16_t value) {
    put8(static_cast<uint8_t>(value >> 8));
    put8(static_cast<uint8_t>(value));
}

void BoxSink::put32(uint32_t value) {
    put16(static_cast<uint16_t>(value >> 16));
    put16(static_cast<uint16_t>(value));
}

void BoxSink::put64(uint64_t value) {
    put32(static_cast<uint32_t>(value >> 32));
    put32(static_cast<uint32_t>(value));
}

void BoxSink::putType(const char* type) {
    putBytes(reinterpret_cast<const uint8_t*>(type), 4);
}

BoxMP4::BoxMP4(const char* type) {
    std::memcpy(_type, type, 4);
    _type[4] = '\0';
}

// Must pick the same header form as writeHeader. Content of 0xFFFFFFF7 bytes still gives a 32-bit
// size of 0xFFFFFFFF; one byte more would wrap to 0.
uint64_t BoxMP4::totalSize() const {
    const uint64_t content = contentSize();
    return content + (content >= kLargeContent ? 16 : 8);
}

void BoxMP4::writeHeader(BoxSink& sink) const {
    const uint64_t content = contentSize();
    if (content < kLargeContent) {
        sink.put32(static_cast<uint32_t>(content + 8));
        sink.putType(_type);
    } else {
        sink.put32(1);
        sink.putType(_type);
        sink.put64(content + 16);
    }
}

void BoxMP4::write(BoxSink& sink) const {
    writeHeader(sink);
    writeContent(sink);
}

FullBox::FullBox(const char* type, uint8_t version, uint32_t flags)
    : BoxMP4(type), _version(version), _flags(flags) {}

void FullBox::writeContent(BoxSink& sink) const {
    // The mask keeps stray high flag bits out of the version byte.
    sink.put32(static_cast<uint32_t>(_version) << 24 | (_flags & 0xFFFFFF));
    writeFullContent(sink);
}

void ContainerBox::writeContent(BoxSink& sink) const {
    for (const BoxMP4* child : _children) {
        child->write(sink);
    }
}

uint64_t ContainerBox::contentSize() const {
    uint64_t size = 0;
    for (const BoxMP4* child : _children) {
        size += child->totalSize();
    }
    return size;
}

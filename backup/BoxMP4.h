#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Big-endian bytes of boxes being assembled in memory.
class BoxSink {
public:
    void put8(uint8_t value) { bytes.push_back(value); }
    void put16(uint16_t value);
    void put32(uint32_t value);
    void put64(uint64_t value);
    // Four characters.
    void putType(const char* type);
    void putBytes(const uint8_t* data, size_t count) { bytes.insert(bytes.end(), data, data + count); }
    void putZeros(size_t count) { bytes.insert(bytes.end(), count, 0); }

    std::vector<uint8_t> bytes;
};

// A box of the ISO base media file format: its type, its content size and how it writes itself.
class BoxMP4 {
public:
    explicit BoxMP4(const char* type);
    BoxMP4(const BoxMP4&) = default;
    BoxMP4& operator=(const BoxMP4&) = default;
    virtual ~BoxMP4() = default;

    // A 32-bit size and the type; the 64-bit form (size 1, type, 64-bit size) for content of 0xFFFFFFF8
    // bytes or more.
    virtual void writeHeader(BoxSink& sink) const;
    virtual void writeContent(BoxSink& sink) const = 0;
    virtual uint64_t contentSize() const = 0;
    uint64_t totalSize() const;
    const char* boxType() const { return _type; }
    void write(BoxSink& sink) const;

    static constexpr uint64_t kLargeContent = 0xFFFFFFF8ull;

private:
    char _type[5];
};

// A box whose content begins with a version byte and 24 bits of flags.
class FullBox : public BoxMP4 {
public:
    FullBox(const char* type, uint8_t version, uint32_t flags);

    void writeContent(BoxSink& sink) const override;
    uint64_t contentSize() const override { return 4 + fullContentSize(); }
    virtual uint64_t fullContentSize() const = 0;
    virtual void writeFullContent(BoxSink& sink) const = 0;

private:
    uint8_t _version;
    uint32_t _flags;
};

// A box of other boxes, written in the order they were added (not owned).
class ContainerBox : public BoxMP4 {
public:
    explicit ContainerBox(const char* type) : BoxMP4(type) {}

    void add(const BoxMP4* child) { _children.push_back(child); }
    void clear() { _children.clear(); }
    void writeContent(BoxSink& sink) const override;
    uint64_t contentSize() const override;

private:
    std::vector<const BoxMP4*> _children;
};

// A fixed-point matrix value: the whole part in the high 16 bits.
constexpr uint32_t fixedPoint16(uint32_t whole) {
    return whole << 16;
}

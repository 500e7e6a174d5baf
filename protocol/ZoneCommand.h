#pragma once

#include <cstdint>
#include <vector>

#include "protocol/TypedRecord.h"

// Record types of the zone families (packets 0x113 and 0x116): the zone tools send 1 and 2, the recorder
// answers with 3.
enum ZoneCommandType : int32_t { ZONE_QUERY_COMMAND = 1, ZONE_UPDATE_COMMAND = 2, ZONE_INFO_COMMAND = 3 };

class IMotionZoneCommand : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

class IPrivacyZoneCommand : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

// A camera's motion grid: picture size, grid columns and rows, and one byte per block, row by row. The
// grid goes into a buffer of 64000 bytes that the caller supplies; a larger grid is refused.
class MotionZoneInfoCommand : public IMotionZoneCommand {
public:
    static constexpr int32_t kGridCapacity = 64000;

    explicit MotionZoneInfoCommand(uint8_t* grid) : IMotionZoneCommand(ZONE_INFO_COMMAND), _grid(grid) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    const uint8_t* further() const { return _further; }
    uint16_t width() const { return _width; }
    uint16_t height() const { return _height; }
    uint16_t columns() const { return _columns; }
    uint16_t rows() const { return _rows; }
    const uint8_t* grid() const { return _grid; }

private:
    uint8_t _camera = 0;
    uint8_t _further[3] = {};
    uint16_t _width = 0;
    uint16_t _height = 0;
    uint16_t _columns = 0;
    uint16_t _rows = 0;
    uint8_t* _grid;
};

// A camera's privacy zones: picture size and up to 255 rectangles of four coordinates.
class PrivacyZoneInfoCommand : public IPrivacyZoneCommand {
public:
    static constexpr int32_t kCapacity = 256;

    PrivacyZoneInfoCommand() : IPrivacyZoneCommand(ZONE_INFO_COMMAND) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    const uint8_t* further() const { return _further; }
    uint16_t width() const { return _width; }
    uint16_t height() const { return _height; }
    int32_t count() const { return _count; }
    // Coordinate 0 to 3 of a zone, in wire order.
    uint16_t coordinate(int32_t zone, int32_t index) const { return _coordinates[index][zone]; }

private:
    uint8_t _camera = 0;
    uint8_t _further[3] = {};
    uint16_t _width = 0;
    uint16_t _height = 0;
    int32_t _count = 0;
    uint16_t _coordinates[4][kCapacity] = {};
};

// Asks the recorder for a camera's zone information. Motion queries carry two further bytes.
class ZoneQueryFields {
public:
    ZoneQueryFields(uint8_t camera, bool flag) : _camera(camera), _flag(flag) {}

    uint8_t camera() const { return _camera; }
    bool flag() const { return _flag; }

protected:
    uint8_t _camera;
    bool _flag;
};

class PrivacyZoneQueryCommand : public IPrivacyZoneCommand, public ZoneQueryFields {
public:
    explicit PrivacyZoneQueryCommand(uint8_t camera = 0, bool flag = false)
        : IPrivacyZoneCommand(ZONE_QUERY_COMMAND), ZoneQueryFields(camera, flag) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
};

class MotionZoneQueryCommand : public IMotionZoneCommand, public ZoneQueryFields {
public:
    explicit MotionZoneQueryCommand(uint8_t camera = 0, bool flag = false)
        : IMotionZoneCommand(ZONE_QUERY_COMMAND), ZoneQueryFields(camera, flag) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

private:
    uint8_t _further[2] = {};
};

// A camera's new privacy zones: up to 255 rectangles of x, y, width and height.
class PrivacyZoneUpdateCommand : public IPrivacyZoneCommand {
public:
    static constexpr int32_t kCapacity = 256;

    explicit PrivacyZoneUpdateCommand(uint8_t camera = 0) : IPrivacyZoneCommand(ZONE_UPDATE_COMMAND), _camera(camera) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    int32_t count() const { return _count; }
    // Appends a zone; false when the command is full.
    bool add(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    uint16_t coordinate(int32_t zone, int32_t index) const { return _coordinates[index][zone]; }

private:
    uint8_t _camera;
    int32_t _count = 0;
    uint16_t _coordinates[4][kCapacity] = {};
};

// A camera's new motion grid: columns x rows bytes, 0xFF on and 0x00 off, row by row, from a buffer the
// caller keeps. A read takes the grid into its own buffer of 64000 bytes and refuses a larger one.
class MotionZoneUpdateCommand : public IMotionZoneCommand {
public:
    MotionZoneUpdateCommand() : IMotionZoneCommand(ZONE_UPDATE_COMMAND) {}
    MotionZoneUpdateCommand(const MotionZoneUpdateCommand&) = delete;
    MotionZoneUpdateCommand& operator=(const MotionZoneUpdateCommand&) = delete;
    MotionZoneUpdateCommand(uint8_t camera, uint16_t columns, uint16_t rows, const uint8_t* grid)
        : IMotionZoneCommand(ZONE_UPDATE_COMMAND), _camera(camera), _columns(columns), _rows(rows),
          _grid(grid) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t camera() const { return _camera; }
    uint16_t columns() const { return _columns; }
    uint16_t rows() const { return _rows; }
    const uint8_t* grid() const { return _grid; }

private:
    uint8_t _camera = 0;
    uint8_t _further[3] = {};
    uint16_t _first = 0;
    uint16_t _second = 0;
    uint16_t _columns = 0;
    uint16_t _rows = 0;
    const uint8_t* _grid = nullptr;
    std::vector<uint8_t> _readGrid;
};

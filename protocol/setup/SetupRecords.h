#pragma once

#include <cstdint>

class ByteBuffer;

// What a setup file transfer carries.
enum FileTransferType : uint32_t {
    FILE_TRANSFER_SETUP = 0,
    FILE_TRANSFER_SYSTEM_LOG = 1,
    FILE_TRANSFER_DEBUG_LOG = 2,
    FILE_TRANSFER_SIGNAGE_PICTURE = 3,
    FILE_TRANSFER_BY_NAME = 0xFFFFFFFFu,
};

// The client's answer at the end of a transfer.
enum FileTransferFeedBack : uint32_t {
    FILE_TRANSFER_COMPLETED = 0,
    FILE_TRANSFER_WRITE_FAILED = 1,
    FILE_TRANSFER_SEND_FAILED = 2,
    FILE_TRANSFER_CANCELLED = 3,
};

// One key or mouse event of the remote setup screen: kind 1 keyboard (action 0 pressed, 1 released; the
// key code or the typed character), kind 2 mouse (action 2 pressed, 3 released; button, x and y).
struct NetworkInput {
    enum Kind : uint8_t { KEYBOARD = 1, MOUSE = 2 };
    enum Key : uint16_t {
        KEY_DELETE = 1,
        KEY_BACKSPACE = 2,
        KEY_HOME = 3,
        KEY_END = 4,
        KEY_UP = 5,
        KEY_DOWN = 6,
        KEY_LEFT = 7,
        KEY_RIGHT = 8,
        KEY_ENTER = 9
    };

    uint8_t kind = 0;
    uint8_t action = 0;
    uint8_t button = 0; // the keyboard's u16 is this byte and the next, always 0
    uint8_t zero = 0;
    uint16_t first = 0;  // key, or x
    uint16_t second = 0; // typed character, or y

    static NetworkInput keyboard(uint8_t action, uint16_t key, uint16_t character);
    static NetworkInput mouse(uint8_t action, uint8_t button, uint16_t x, uint16_t y);
    // Eight bytes for kinds 1 and 2; nothing for any other kind.
    void write(ByteBuffer& buffer) const;
};

// The camera titles of the titles dialog: four carried bytes and 16 titles of at most 32 characters, each
// exactly 32 bytes on the wire.
struct TitleInfo {
    static constexpr int32_t kTitleCount = 16;
    static constexpr int32_t kTitleSize = 32;

    uint8_t bytes[4] = {};
    char titles[kTitleCount][kTitleSize + 1] = {};

    void setTitle(int32_t index, const char* title);
    void read(ByteBuffer& buffer);
    void write(ByteBuffer& buffer) const;
};

// One chunk of a file; data points at length bytes that the record does not own. Any non-zero last marks
// the file's last chunk.
struct FileTransferData {
    uint32_t length = 0;
    uint32_t last = 0;
    const uint8_t* data = nullptr;
};

// Two texts of at most 16 characters, each exactly 16 bytes on the wire.
struct SetPasswordInfo {
    static constexpr int32_t kTextSize = 16;

    char first[kTextSize + 1] = {};
    char second[kTextSize + 1] = {};

    void write(ByteBuffer& buffer) const;
};

// The recorder's setup screen: six words, of which 4 and 5 are its width and height.
struct ScreenInfo {
    uint32_t words[6] = {};
};

// A picture of the setup screen to draw at x, y: length bytes, pointing into the received packet.
struct ScreenImage {
    static constexpr int32_t kTextSize = 16;

    uint32_t x = 0;
    uint32_t y = 0;
    char text[kTextSize] = {};
    uint32_t length = 0;
    const uint8_t* data = nullptr;
};

// The recorder is ready for a firmware package: the byte order it announces (2 little-endian), the code
// of the package it takes (at most 11 characters) and the length of the package information.
struct UpgradeReady {
    static constexpr int32_t kCodeSize = 12;

    uint32_t byteOrder = 0;
    uint32_t codeLength = 0;
    char code[kCodeSize] = {};
    uint32_t infoLength = 0;
    uint32_t last = 0;
};

struct UpgradeResult {
    uint32_t result = 0; // 0 success
    uint32_t error = 0;
};

// A camera whose motion zone can be edited now, with four carried values.
struct MotionZoneReady {
    uint32_t camera = 0;
    uint16_t values[4] = {};
};

// A camera whose privacy zones can be edited now, with a carried word and four carried values.
struct PrivacyZoneReady {
    uint32_t camera = 0;
    uint32_t second = 0;
    uint16_t values[4] = {};
};

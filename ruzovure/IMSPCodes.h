#pragma once

#include <cstdint>

// Command codes of the IMSP header.
enum IMSPCommandCode : int32_t {
    IMSP_KEEPALIVE = 1,
    IMSP_LOGIN = 2,
    IMSP_REPORTEVENT = 3,
    IMSP_GETIPDEVICES = 0x10000,
    IMSP_GETIPDEVICE = 0x10001,
    IMSP_GETCAMERAS = 0x10002,
    IMSP_GETCAMERASTATUS = 0x10003,
    IMSP_GETSERVERS = 0x10004,
    IMSP_PRESETMOVE = 0x20000,
};

// Content encodings; any other value is plain text without a name.
enum IMSPContentEncoding : int32_t {
    IMSP_ENCODING_NONE = 1,
    IMSP_ENCODING_BASE64 = 2,
};

// Field type 1 writes the header values as hexadecimal numbers; any other value as names.
constexpr int32_t IMSP_FIELDTYPE_HEX = 1;

// Names of the text header form; empty for values not in the tables.
const char* CommandName(int32_t command);
const char* ContentEncodingName(int32_t encoding);

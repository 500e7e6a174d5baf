#pragma once

#include <cstdint>

// The message of a socket exception, kept inside the exception: the given text, else the system's text
// for the code; at most 255 bytes and always terminated. Copies carry their own bytes.
class SocketErrorMessage {
public:
    SocketErrorMessage(int32_t code, const char* text);

    const char* getText() const { return _text; }

private:
    char _text[256];
};

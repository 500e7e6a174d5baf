/*
 * Fills the fixed message buffer by copying, so neither the caller's text nor the temporary system
 * string has to outlive the constructor.
 */
#include "basekit/socket/SocketErrorMessage.h"

#include <string>

#include "platform/sys/SocketError.h"

namespace {
void copyCut(char* target, size_t size, const char* text) {
    size_t length = 0;
    while (length + 1 < size && text[length] != '\0') {
        target[length] = text[length];
        ++length;
    }
    target[length] = '\0';
}
} // namespace

SocketErrorMessage::SocketErrorMessage(int32_t code, const char* text) {
    // Only null asks for the system's text; an empty text gives an empty message.
    if (text) {
        copyCut(_text, sizeof _text, text);
        return;
    }
    const std::string systemText =
        platform::sys::socketErrorText(code, platform::sys::TextLanguage::UserDefault);
    copyCut(_text, sizeof _text, systemText.c_str());
}

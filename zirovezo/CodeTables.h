#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Translations between the automation interface's values and those of the recorder protocol.

// A session close code to its `zrvDisconnectionReason` (0 for codes the table does not know).
int32_t disconnectionReason(int32_t closeCode);
// The hertz of a voice sample-rate code (codes 8 and above give 8000).
int32_t voiceSampleRate(uint8_t code);
// A recorder's voice stop code to its `zrvVoiceStopReason`.
int32_t voiceStopReason(int32_t code);
// A `zrvPtzCommand` to the protocol's PTZ code; 255 for a value outside the enumeration.
int32_t ptzCommandCode(int32_t command);
// A `zrvFileTransferType` to the protocol's file type; -1 for the others.
int32_t fileTransferType(int32_t type);

// Two hexadecimal digits per byte, high nibble first; an odd last digit gets a low nibble of 0. No
// array for a null text or any character that is not a hexadecimal digit; an empty text gives an
// empty array.
std::optional<std::vector<uint8_t>> decodeHexText(const char* text);

// The text after the last "." of a path; empty when the path has none.
std::wstring pathExtension(const std::wstring& path);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoneconfig {

// The password bytes a login sends, as live view takes them: with encryption type 2 exactly 64
// hexadecimal characters decode to 32 bytes and anything else gives no bytes; other types pass the text
// cut to 32 bytes.
std::vector<uint8_t> loginPassword(const std::string& password, int32_t encryptionType);

} // namespace zoneconfig

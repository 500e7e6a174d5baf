/*
 * Turns a site's address, port, user and password text into the connection data a session is
 * opened with. The password is converted first, by its type, and a password its type refuses ends
 * the call before any connection object is made.
 */
#include "zirovezo/HostConnection.h"

#include "platform/sys/CodePage.h"

namespace {

constexpr size_t kDigestLength = 32;

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

} // namespace

bool passwordBytes(const std::wstring& password, int32_t encType, std::string& bytes) {
    bytes.clear();
    if (encType == kDigestPasswordType) {
        if (password.size() != kDigestLength * 2) return false;
        for (size_t i = 0; i < kDigestLength; ++i) {
            const int high = hexValue(password[2 * i]);
            const int low = hexValue(password[2 * i + 1]);
            if (high < 0 || low < 0) return false;
            // Two digits make one byte, high digit first: "4F" gives 4 * 16 + 15 = 79.
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        return true;
    }
    bytes = platform::sys::wideToAnsi(password);
    if (bytes.size() > static_cast<size_t>(ConnectionInfo::kPasswordSize)) bytes.resize(ConnectionInfo::kPasswordSize);
    return true;
}

std::unique_ptr<ConnectionInfo> hostConnection(const std::wstring& address, int16_t port, const std::wstring& user,
                                               const std::wstring& password, int16_t encType) {
    std::string bytes;
    if (!passwordBytes(password, encType, bytes)) return nullptr;
    // The signed port is reread as unsigned, so -25536 becomes 40000. The password goes with its
    // length because digest bytes may include zeros, which would end a C string.
    return std::make_unique<ConnectionInfo>(platform::sys::wideToAnsi(address).c_str(), static_cast<uint16_t>(port),
                                            platform::sys::wideToAnsi(user).c_str(), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), encType);
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoneconfig {

// The zone tools' command line: "/addr:", "/user:", "/enctype:", "/port:", "/camera:", "/lang:" (the
// starter's language id) and "/passwdfd:N", the descriptor of an inherited pipe that carries the
// password (UTF-8, up to 256 bytes). Switches start
// with "/" or "-", match in any case and in that order; numbers read as the wide text-to-integer
// conversion does, so a bad one reads 0, but the descriptor must be a number. Other arguments are ignored.
class CommandLineInfo {
public:
    static constexpr int32_t kMaxPassword = 256;

    // Parses the arguments (without the program name); false with a reason for a command line the tools
    // refuse: a password on it, a camera outside 0-255 or a port outside 1-65535.
    bool parse(const std::vector<std::wstring>& arguments, std::string& error);
    // Reads the password from the descriptor named on the command line to its end and closes it; false
    // with the reason for a descriptor that is not a number or cannot be read, or a longer password.
    bool readPassword(std::string& error);

    std::wstring address;
    std::wstring user;
    // UTF-8, as it came through the pipe.
    std::string password;
    int32_t encryptionType = 0;
    int32_t port = 0;
    int32_t camera = 0;
    // The starter's Windows language id; 0 when not given.
    int32_t language = 0;
    // The text after "/passwdfd:", as given.
    std::optional<std::string> passwordDescriptor;

private:
    void parseParam(const std::wstring& argument, bool& passwordGiven);
};

// The wide text-to-integer conversion: leading blanks, a sign and decimal digits; 0 without digits.
int32_t wideToInt(const std::wstring& text);

} // namespace zoneconfig

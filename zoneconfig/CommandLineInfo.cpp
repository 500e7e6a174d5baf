/*
 * Turns command-line switches into connection settings and checks the ranges of camera and port.
 * parse strips the leading / or - and hands the rest to parseParam, which fills the field of the
 * matching prefix, with wideToInt reading the numbers. A password given as an argument is refused;
 * only a descriptor number is kept, and readPassword, called after parse, reads the password
 * through it.
 */
#include "zoneconfig/CommandLineInfo.h"

#include <cwctype>
#include <limits>

#include "platform/sys/CodePage.h"
#include "platform/sys/DescriptorSecret.h"

namespace zoneconfig {
namespace {
// Only the text is lowered, so the prefix must be in lower case already: "ADDR:x" matches "addr:".
bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

int32_t wideToInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Pins a too large value one above the int32 maximum, so that more digits cannot overflow.
        // Negated, it is exactly the minimum: "-99999999999" gives -2147483648, and without the
        // sign 2147483647.
        if (value > std::numeric_limits<int32_t>::max()) {
            value = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(std::max<int64_t>(value, std::numeric_limits<int32_t>::min()));
}

void CommandLineInfo::parseParam(const std::wstring& argument, bool& passwordGiven) {
    static const wchar_t* const prefixes[] = {L"addr:", L"user:",   L"passwd:",   L"enctype:",
                                              L"port:", L"camera:", L"passwdfd:", L"lang:"};
    for (int index = 0; index < 8; ++index) {
        const std::wstring prefix = prefixes[index];
        if (!startsWithNoCase(argument, prefix)) {
            continue;
        }
        const std::wstring value = argument.substr(prefix.size());
        switch (index) {
        case 0:
            address = value;
            break;
        case 1:
            user = value;
            break;
        case 2:
            // The value is not stored; the flag makes parse fail once all arguments are read.
            passwordGiven = true;
            break;
        case 3:
            encryptionType = wideToInt(value);
            break;
        case 4:
            port = wideToInt(value);
            break;
        case 5:
            camera = wideToInt(value);
            break;
        case 7:
            language = wideToInt(value);
            break;
        // Index 6, passwdfd:, whose number stays text until readPassword uses it.
        default:
            passwordDescriptor = platform::sys::wideToUtf8(value);
            break;
        }
        return;
    }
}

bool CommandLineInfo::parse(const std::vector<std::wstring>& arguments, std::string& error) {
    bool passwordGiven = false;
    for (const std::wstring& argument : arguments) {
        if (!argument.empty() && (argument[0] == L'/' || argument[0] == L'-')) {
            parseParam(argument.substr(1), passwordGiven);
        }
    }
    if (passwordGiven) {
        error = "A password on the command line is refused; pass it through a pipe with /passwdfd:N.";
        return false;
    }
    if (camera < 0 || camera > 255) {
        error = "The camera must be between 0 and 255.";
        return false;
    }
    // wideToInt gives 0 for text without digits, so "/port:abc" is refused here, while
    // "/camera:abc" passes as camera 0.
    if (port < 1 || port > 65535) {
        error = "The port must be between 1 and 65535.";
        return false;
    }
    return true;
}

bool CommandLineInfo::readPassword(std::string& error) {
    password.clear();
    if (!passwordDescriptor) {
        return true;
    }
    const std::string number = *passwordDescriptor;
    // Reset before reading, so the descriptor is used once: a second call succeeds with an empty
    // password, even if the first one failed.
    passwordDescriptor.reset();
    return platform::sys::readDescriptorSecret(number, kMaxPassword, password, error);
}

} // namespace zoneconfig

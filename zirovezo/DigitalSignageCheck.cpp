/*
 * Decides whether a picture file may be imported to a recorder, running the cheap checks first.
 * The name is judged without touching the disk, the size before anything is read, and the
 * picture's contents last.
 */
#include "zirovezo/DigitalSignageCheck.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "backup/JpegCheck.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "protocol/DigitalSignageImportOption.h"

namespace {
constexpr size_t kTailLength = 9;
constexpr long kLargestNumber = 99999;
} // namespace

// For "pic_00001.jpg" the tail is "00001.jpg", nine characters; wcstol stops at the "." with the
// number 1, so the name passes.
bool isValidSignageName(const std::wstring& path) {
    const size_t underscore = path.rfind(L'_');
    if (underscore == std::wstring::npos) return false;
    const std::wstring tail = path.substr(underscore + 1);
    // Nine characters after it also keep the "_" out of the name's last five.
    if (tail.size() != kTailLength) return false;
    wchar_t* end = nullptr;
    const long number = std::wcstol(tail.c_str(), &end, 10);
    return *end == L'.' && number >= 0 && number <= kLargestNumber;
}

DigitalSignageValidateResult validateDigitalSignageFile(const std::wstring& path,
                                                        const DigitalSignageImportOption& option) {
    const auto& types = option.types().types();
    if (types.empty()) return SignageValid;
    if (!isValidSignageName(path)) return SignageInvalidFilename;
    // Only the first type listed counts; later ones are not looked at.
    const DigitalSignageImportType& type = types.front();
    try {
        File file;
        file.openw(path, File::OpenRead);
        const uint64_t size = file.size();
        // Checked before the buffer is allocated, so the limit also bounds the memory used.
        if (size > type.maxFileSize()) return SignageFileSizeTooLarge;
        if (std::strcmp(type.mediaType(), "image/jpeg") != 0) return SignageInvalidFormat;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        size_t read = 0;
        // A read may return fewer bytes than asked for, so it repeats until the buffer is full. A
        // count of 0 means the file ended early.
        while (read < bytes.size()) {
            const uint32_t count = file.read(bytes.data() + read, static_cast<uint32_t>(bytes.size() - read));
            if (count == 0) return SignageInvalidFormat;
            read += count;
        }
        return isAcceptableJpeg(bytes.data(), bytes.size(), option.maxWidth(), option.maxHeight()) ? SignageValid
                                                                                                   : SignageInvalidFormat;
    } catch (const SystemException& exception) {
        // A file that cannot be opened or read is also answered as an invalid format.
        debugPrintExceptionln(exception);
        return SignageInvalidFormat;
    }
}

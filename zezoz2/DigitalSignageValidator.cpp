/*
 * Runs a folder check on a worker thread that leaves each verdict to the main window. Questions
 * and progress are sent, so the worker waits for the window; the start and the closing notice are
 * posted, so it does not. Every way out of the run passes through one closing notice: cancelled
 * directly, failed through fail, finished through finish, which itself fails when no file was
 * taken. Results are written before the notice is posted, so the window finds them complete.
 */
#include "zezoz2/DigitalSignageValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "platform/sys/CodePage.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {
constexpr int32_t kValid = 0;
constexpr int32_t kInvalidFormat = 2;
constexpr int32_t kTooLarge = 3;

bool isJpegName(const std::wstring& name) {
    constexpr std::wstring_view kEnding = L".jpg";
    if (name.size() < kEnding.size()) {
        return false;
    }
    // Only the name's characters are lowered, since the ending is lower case already: "A.JPG"
    // matches, "a.jpeg" does not.
    return std::equal(kEnding.begin(), kEnding.end(), name.end() - static_cast<long>(kEnding.size()),
                      [](wchar_t a, wchar_t b) { return a == static_cast<wchar_t>(std::towlower(static_cast<wint_t>(b))); });
}

// The folder's entries whose names end in ".jpg" in any case, files and folders alike, in listing order.
std::vector<fs::directory_entry> jpegEntries(const std::string& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // The error code forms keep a missing or unreadable folder from throwing; the list then holds
    // what was read so far, possibly nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (isJpegName(platform::sys::utf8ToWide(it->path().filename().string()))) {
            entries.push_back(*it);
        }
    }
    return entries;
}
} // namespace

Zezoz2Dlg::DigitalSignageValidator::DigitalSignageValidator(HWND window, int16_t handle, int32_t type,
                                                            std::string folder, uint64_t sizeLimit)
    : Thread(nullptr, 0, 0), _window(window), _handle(handle), _type(type), _folder(std::move(folder)),
      _sizeLimit(sizeLimit) {}

Zezoz2Dlg::DigitalSignageValidator::~DigitalSignageValidator() {
    // Cancelling first keeps the join from waiting for all the remaining files.
    cancel();
    join();
}

std::wstring Zezoz2Dlg::DigitalSignageValidator::limitText(uint64_t bytes) {
    static constexpr struct {
        uint64_t size;
        const char* name;
    } kUnits[] = {{UINT64_C(1000000000000), "TB"}, {UINT64_C(1000000000), "GB"}, {UINT64_C(1000000), "MB"},
                  {UINT64_C(1000), "KB"}};
    for (const auto& unit : kUnits) {
        if (bytes >= unit.size) {
            char text[48];
            const double value = static_cast<double>(bytes) / static_cast<double>(unit.size);
            // Rounding comes before printing because printf commonly rounds halves to even:
            // 2500000 is 2.5 and gives "3 MB", where "%.0f" alone would give "2 MB".
            std::snprintf(text, sizeof text, "%.0f %s", std::round(value), unit.name);
            return platform::sys::utf8ToWide(text);
        }
    }
    return std::to_wstring(bytes) + L" B";
}

void Zezoz2Dlg::DigitalSignageValidator::startOnce() {
    // The flag is not atomic, so calls have to come from one thread.
    if (!_started) {
        _started = true;
        start();
    }
}

void Zezoz2Dlg::DigitalSignageValidator::post(uint32_t message) {
    _noticePosted = true;
    // Going through uint16_t stops sign extension: a handle of -1 arrives as 0xFFFF.
    postMessage(_window, message, static_cast<WPARAM>(static_cast<uint16_t>(_handle)), static_cast<LPARAM>(_type));
}

void Zezoz2Dlg::DigitalSignageValidator::fail(const std::wstring& file, const char* messageKey) {
    _currentFile = file;
    _messageKey = messageKey;
    post(WM_SIGNAGE_FAILED);
}

void Zezoz2Dlg::DigitalSignageValidator::finish() {
    // An operator who stops at the limit before any picture was taken has nothing to send.
    if (_validFiles.empty()) {
        fail(L"", "IDS_VALID_FILE_NOT_FOUND");
        return;
    }
    // A directory listing has no guaranteed order, so the paths are sorted before the window is
    // told.
    std::sort(_validFiles.begin(), _validFiles.end());
    post(WM_SIGNAGE_FINISHED);
}

void Zezoz2Dlg::DigitalSignageValidator::run() {
    postMessage(_window, WM_SIGNAGE_STARTED, 0, 0);
    const std::vector<fs::directory_entry> entries = jpegEntries(_folder);
    if (entries.empty()) {
        fail(L"", "IDS_VALID_FILE_NOT_FOUND");
        return;
    }
    const auto total = static_cast<WPARAM>(entries.size());
    uint64_t sum = 0;
    LPARAM checked = 0;
    for (const fs::directory_entry& entry : entries) {
        if (_cancelled) {
            post(WM_SIGNAGE_CANCELLED);
            return;
        }
        std::error_code error;
        if (entry.is_directory(error)) {
            continue;
        }
        // Set before the send, so that the window can read the name while it checks the file.
        _currentFile = platform::sys::utf8ToWide(entry.path().filename().string());
        const std::wstring path = platform::sys::utf8ToWide(entry.path().string());
        const LRESULT result = sendMessage(_window, WM_SIGNAGE_VALIDATE, 0, reinterpret_cast<LPARAM>(&path));
        if (result == kValid) {
            const uint64_t size = fs::file_size(entry.path(), error);
            // A limit of 0 means none, and reaching the limit exactly still fits: with a limit of
            // 5000000 and a sum of 3000000, a file of 2000000 is taken and a further byte asks.
            if (_sizeLimit != 0 && sum + size > _sizeLimit) {
                if (sendMessage(_window, WM_SIGNAGE_OVER_LIMIT, 0, 0) != 0) {
                    post(WM_SIGNAGE_CANCELLED);
                } else {
                    // The answer 0 finishes with the files taken so far; the one that went over
                    // the limit is left out, and later ones are not looked at.
                    finish();
                }
                return;
            }
            sum += size;
            _validFiles.push_back(path);
        } else if (result == kInvalidFormat || result == kTooLarge) {
            fail(_currentFile, "IDS_INVALID_FILE_FORMAT");
            return;
        }
        ++checked;
        sendMessage(_window, WM_SIGNAGE_PROGRESS, total, checked);
    }
    // Catches a cancel that came during the last file, after the check at the top of the loop.
    if (_cancelled) {
        post(WM_SIGNAGE_CANCELLED);
    } else {
        finish();
    }
}

/*
 * Renders the headings and rows to lines of wide text, either padded columns or comma-separated
 * fields, and hands them to one shared routine that puts them on disk. That routine converts the
 * lines to UTF-8 in memory, writes them to a randomly named file in the target's folder and
 * renames it over the target. Headings and rows are read when a write is called, so they have to
 * be filled before it.
 */
#include "appdata/LogExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/sys/CodePage.h"
#include "platform/sys/SecureRandom.h"
#include "platform/sys/SystemError.h"

namespace {
constexpr size_t kRuleLength = 129;

// The text padded with spaces to the width (in characters), as "%-Ns" pads.
std::wstring padded(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

// The apostrophe goes in before the quoting test, so it ends up inside the quotes: =A,1 becomes
// "'=A,1". A negative number gets one too, -5 being written as '-5.
std::wstring csvField(const std::wstring& text) {
    std::wstring field = text;
    if (!field.empty() && std::wstring(L"=+-@").find(field.front()) != std::wstring::npos) {
        field.insert(field.begin(), L'\'');
    }
    if (field.find_first_of(L",\"\r\n") == std::wstring::npos) {
        return field;
    }
    std::wstring quoted = L"\"";
    for (const wchar_t c : field) {
        quoted += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    }
    return quoted + L"\"";
}

std::wstring csvLine(const std::vector<std::wstring>& fields) {
    std::wstring line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? L"" : L",") + csvField(fields[i]);
    }
    return line;
}

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int get() const { return _fd; }
    int release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

// write may take fewer bytes than asked, so the loop goes on from what is done, and a call
// interrupted by a signal is tried again. A result of 0 counts as failure, since repeating it
// could loop forever.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string failureText() {
    const int32_t code = platform::sys::lastSystemError();
    const std::string text = platform::sys::systemErrorText(code);
    return text.empty() ? "error " + std::to_string(code) : text;
}

// A new file beside the path, with the permissions a plain create would give it; -1 when it fails.
int createTemporary(const std::string& path, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t suffix = 0;
        if (!platform::sys::secureRandom(&suffix, sizeof suffix)) {
            return -1;
        }
        char text[16];
        std::snprintf(text, sizeof text, ".%08x", static_cast<unsigned>(suffix));
        name = path + text;
        // O_EXCL makes open fail on a name that exists, so no other file is overwritten. Only that
        // case draws a new suffix, up to 100 times; other errors return at once.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The lines into a temporary file of the same folder, renamed over the path once all is written.
bool writeLines(const std::string& path, const std::vector<std::wstring>& lines, std::string& failure) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::wstring& line : lines) {
        bytes += platform::sys::wideToUtf8(line) + "\r\n";
    }
    std::string temporary;
    Descriptor file(createTemporary(path, temporary));
    if (file.get() < 0) {
        failure = failureText();
        return false;
    }
    // release gives the descriptor up so that the destructor does not close it a second time, and
    // close is checked because a delayed write error can show up there. When writeAll fails, the
    // descriptor is left to the destructor.
    const bool written = writeAll(file.get(), bytes) &&
                         ::close(file.release()) == 0 && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        // Read before unlink, which could replace the system error.
        failure = failureText();
        ::unlink(temporary.c_str());
    }
    return written;
}
} // namespace

LogExport::LogExport(std::vector<Column> columns, std::wstring separator)
    : _columns(std::move(columns)), _separator(std::move(separator)) {}

bool LogExport::writeText(const std::string& path, std::string& failure) const {
    const auto joined = [this](const std::vector<std::wstring>& fields, bool heading) {
        std::wstring line;
        for (size_t i = 0; i < _columns.size(); ++i) {
            // A row with too few fields gets blank columns, and fields past the last column are
            // left out.
            const std::wstring& field = i < fields.size() ? fields[i] : std::wstring();
            line += (i == 0 ? L"" : _separator) +
                    padded(field, heading ? _columns[i].headingWidth : _columns[i].rowWidth);
        }
        return line;
    };
    std::vector<std::wstring> lines;
    lines.push_back(std::wstring(kRuleLength, L'='));
    lines.push_back(L"     " + joined(headings, true));
    lines.push_back(std::wstring(kRuleLength, L'-'));
    int number = 0;
    for (const std::vector<std::wstring>& row : rows) {
        const std::wstring counted = std::to_wstring(++number);
        // Right-aligned to four characters plus a blank, which matches the five blanks before the
        // headings; from 10000 on, the line shifts to the right.
        lines.push_back(std::wstring(counted.size() < 4 ? 4 - counted.size() : 0, L' ') + counted + L" " +
                        joined(row, false));
    }
    lines.push_back(std::wstring(kRuleLength, L'='));
    return writeLines(path, lines, failure);
}

bool LogExport::writeCsv(const std::string& path, std::string& failure) const {
    std::vector<std::wstring> lines{csvLine(headings)};
    for (const std::vector<std::wstring>& row : rows) {
        lines.push_back(csvLine(row));
    }
    return writeLines(path, lines, failure);
}

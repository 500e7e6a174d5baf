/*
 * Builds an export as a list of finished lines in memory, for text or for CSV, and then writes
 * them to the file in one go. Both writers share writeLines(), so the byte-order mark, the line
 * ends and the check for failure are the same for the two formats.
 */
#include "quvelcallback2/LogExport.h"

#include <fstream>

#include "platform/sys/CodePage.h"

namespace {
constexpr size_t kRuleLength = 129;

// The text padded with spaces to the width (in characters), as "%-Ns" pads.
std::wstring padded(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

// The apostrophe goes in before the quoting, so that it ends up inside the quotes: =A,"b" becomes
// "'=A,""b""".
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

std::wstring csvLine(const LogExportRow& row) {
    return csvField(row.address) + L"," + csvField(row.name) + L"," + csvField(row.time) + L"," +
           csvField(row.type) + L"," + csvField(row.title);
}

// A failed open leaves the stream failed, and the writes after it do nothing. Closing before the
// check matters, because the last buffered bytes are written only then and can still fail.
bool writeLines(const std::string& path, const std::vector<std::wstring>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "\xEF\xBB\xBF";
    for (const std::wstring& line : lines) {
        out << platform::sys::wideToUtf8(line) << "\r\n";
    }
    out.close();
    return !out.fail();
}
} // namespace

bool LogExport::writeText(const std::string& path) const {
    std::vector<std::wstring> lines;
    lines.push_back(std::wstring(kRuleLength, L'='));
    lines.push_back(L"     " + padded(headings.address, 20) + L"\t" + padded(headings.name, 20) + L"\t" +
                    padded(headings.time, 18) + L"\t" + padded(headings.type, 16) + L"\t" +
                    padded(headings.title, 16));
    lines.push_back(std::wstring(kRuleLength, L'-'));
    int number = 0;
    for (const LogExportRow& row : rows) {
        const std::wstring counted = std::to_wstring(++number);
        // The number is right-aligned in four characters and followed by a space, so 7 takes the
        // same five characters as the blanks before the headings. From 10000 on the row shifts to
        // the right.
        lines.push_back(std::wstring(counted.size() < 4 ? 4 - counted.size() : 0, L' ') + counted + L" " +
                        padded(row.address, 20) + L"\t" + padded(row.name, 18) + L"\t" +
                        padded(row.time, 20) + L"\t" + padded(row.type, 16) + L"\t" + padded(row.title, 16));
    }
    lines.push_back(std::wstring(kRuleLength, L'='));
    return writeLines(path, lines);
}

bool LogExport::writeCsv(const std::string& path) const {
    std::vector<std::wstring> lines{csvLine(headings)};
    for (const LogExportRow& row : rows) {
        lines.push_back(csvLine(row));
    }
    return writeLines(path, lines);
}

#pragma once

#include <string>
#include <vector>

// One exported event, its five columns as the log viewer shows them.
struct LogExportRow {
    std::wstring address;
    std::wstring name;
    std::wstring time;
    std::wstring type;
    std::wstring title;
};

// The headings of the five columns, and the rows. Both writers replace the file, start it with the UTF-8
// byte-order mark and end every line with CR LF; false when the file cannot be written.
struct LogExport {
    LogExportRow headings;
    std::vector<LogExportRow> rows;

    // Framed by lines of 129 equals signs, the headings over a line of 129 hyphens, numbered rows; the
    // columns padded to their widths and separated by tabs.
    bool writeText(const std::string& path) const;
    // Comma-separated; a field holding a comma, a double quote or a line break is quoted (its quotes
    // doubled), and a field that a spreadsheet would take for a formula ("=", "+", "-", "@") starts with an
    // apostrophe.
    bool writeCsv(const std::string& path) const;
};

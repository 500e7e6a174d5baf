#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A log written out as a table of n columns: the headings and the rows, both in the columns' order.
// The file starts with the UTF-8 byte-order mark and every line ends in CR LF. It is written to a
// temporary file beside it and renamed over it, so a failed write leaves no partial file and keeps the
// file that was there.
class LogExport {
public:
    // The widths (in characters) the text format pads a column to, in the title line and in the rows.
    struct Column {
        size_t headingWidth;
        size_t rowWidth;
    };

    LogExport(std::vector<Column> columns, std::wstring separator);

    std::vector<std::wstring> headings;
    std::vector<std::vector<std::wstring>> rows;

    // Framed by lines of 129 equals signs, the headings (after five blanks) over a line of 129 hyphens,
    // then the rows numbered "%4d " from 1; the columns padded to their widths and joined by the separator.
    // False with the system's text in failure when the file cannot be written.
    bool writeText(const std::string& path, std::string& failure) const;
    // Comma-separated, the headings first: a field holding a comma, a double quote or a line break is
    // quoted (its quotes doubled), and a field that a spreadsheet would take for a formula ("=", "+", "-",
    // "@") starts with an apostrophe.
    bool writeCsv(const std::string& path, std::string& failure) const;

private:
    std::vector<Column> _columns;
    std::wstring _separator;
};

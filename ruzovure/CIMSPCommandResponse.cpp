/*
 * Reads an IMSP response from received bytes, one line at a time. The first non-empty line is kept
 * as it is, the next ones are searched for a status, and once that is non-zero each line goes to
 * ReadHeader. Headers build on earlier ones, so their order matters: the field type sets how later
 * numbers are read, and a content length must come before continued content lines.
 */
#include "CIMSPCommandResponse.h"

#include "AnsiText.h"
#include "DecimalText.h"
#include "IMSPCodes.h"
#include "IMSPContent.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A hexadecimal header value: its first two characters, normally "0x", are skipped unread.
int32_t HexValue(const std::string& value) {
    return value.size() > 2 ? ParseHex(value.substr(2)) : 0;
}

} // namespace

// For "IMSP/1.0", "200 OK" and an empty line, each with CR LF, the result is 10 + 8 + 2 = 20.
// Content is appended, so Clear is needed before the same bytes are parsed again.
uint32_t CIMSPCommandResponse::Parse(const char* bytes, uint32_t count) {
    const size_t length = strnlen(bytes, count);
    size_t position = 0;
    while (position < length) {
        // A bare line feed is skipped; only a line holding just a CR ends the message.
        if (bytes[position] == '\n') {
            ++position;
            continue;
        }
        const char* lineFeed =
            static_cast<const char*>(std::memchr(bytes + position, '\n', length - position));
        const size_t lineEnd = lineFeed ? static_cast<size_t>(lineFeed - bytes) : length;
        const size_t next = lineFeed ? lineEnd + 1 : length;
        const std::string raw(bytes + position, lineEnd - position);
        // Compared before trimming, so a line of blanks does not count as the end.
        if (raw == "\r") {
            _complete = true;
            return static_cast<uint32_t>(next);
        }
        const std::string line = TrimTrailingWhiteSpace(raw);
        if (_firstLine.empty()) {
            _firstLine = line;
        } else if (_status == 0) {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos)
                _status = ReadDecimal<int32_t>(line.substr(0, blank));
        } else {
            ReadHeader(line, position);
        }
        position = next;
    }
    return 0;
}

void CIMSPCommandResponse::ReadHeader(const std::string& line, uint64_t position) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        const std::string name = line.substr(0, colon);
        const std::string value = TrimWhiteSpace(line.substr(colon + 1));
        if (name == "FieldType") {
            // A value too short to hold digits after its prefix leaves the field type unchanged.
            if (value.size() > 2)
                _fieldType = ParseHex(value.substr(2));
            return;
        }
        if (name == "ContentEncoding") {
            if (_fieldType == IMSP_FIELDTYPE_HEX)
                _contentEncoding = HexValue(value);
            else if (value == "None")
                _contentEncoding = IMSP_ENCODING_NONE;
            else if (value == "Base64")
                _contentEncoding = IMSP_ENCODING_BASE64;
            return;
        }
        if (name == "ContentLength") {
            _contentLength = ReadNumber(value);
            return;
        }
        if (name == "Content") {
            // Skips the colon and one blank: a "Content: abc" line starting at byte 60 has its
            // colon at 7, so the content starts at 69.
            const uint64_t offset = position + colon + 2;
            _contentOffset =
                static_cast<int32_t>(std::min<uint64_t>(offset, std::numeric_limits<int32_t>::max()));
            _content += value;
            return;
        }
    }
    // A further line of a multi-line content.
    if (_contentLength > 0) {
        // Parse has cut the line ends off, so the CR LF between content lines is put back here.
        if (!_content.empty())
            _content += "\r\n";
        _content += line;
    }
}

int32_t CIMSPCommandResponse::ReadNumber(const std::string& value) const {
    return _fieldType == IMSP_FIELDTYPE_HEX ? HexValue(value) : ReadDecimal<int32_t>(value);
}

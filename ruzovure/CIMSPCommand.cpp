/*
 * Builds the text of an IMSP request from the values given at construction. The field type decides
 * the form of the whole header: hexadecimal numbers, or names and decimal numbers.
 */
#include "CIMSPCommand.h"

#include "IMSPCodes.h"

#include <cstdio>
#include <utility>

namespace {

std::string HexField(uint32_t value) {
    // "0x", eight digits and the closing zero take 11 characters; 10 becomes "0x0000000a".
    char text[16];
    std::snprintf(text, sizeof text, "0x%.8x", value);
    return text;
}

} // namespace

CIMSPCommand::CIMSPCommand(int32_t fieldType, int32_t command, int32_t contentEncoding, std::string content)
    : _fieldType(fieldType), _command(command), _contentEncoding(contentEncoding),
      _content(std::move(content)) {}

CIMSPCommand::CIMSPCommand(int32_t fieldType) : CIMSPCommand(fieldType, IMSP_KEEPALIVE, 0, {}) {}

std::string CIMSPCommand::ToText() const {
    std::string text = _version + "\r\n";
    const bool hex = _fieldType == IMSP_FIELDTYPE_HEX;
    if (hex) {
        // Only the hexadecimal form states its field type, and does so ahead of the values written
        // that way.
        text += "FieldType: " + HexField(IMSP_FIELDTYPE_HEX) + "\r\n";
        text += "Command: " + HexField(static_cast<uint32_t>(_command)) + "\r\n";
        text += "ContentEncoding: " + HexField(static_cast<uint32_t>(_contentEncoding)) + "\r\n";
    } else {
        text += std::string("Command: ") + CommandName(_command) + "\r\n";
        text += std::string("ContentEncoding: ") + ContentEncodingName(_contentEncoding) + "\r\n";
    }
    if (!_content.empty()) {
        // Counts the bytes of the content alone, without its "Content: " label or the CR LF after
        // it.
        const auto length = static_cast<uint32_t>(_content.size());
        text += "ContentLength: " + (hex ? HexField(length) : std::to_string(length)) + "\r\n";
        text += "Content: " + _content + "\r\n";
    }
    text += "\r\n";
    return text;
}

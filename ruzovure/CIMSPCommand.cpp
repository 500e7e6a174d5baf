#include "CIMSPCommand.h"

#include "IMSPCodes.h"

#include <cstdio>
#include <utility>

namespace {

std::string HexField(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%.8x", value);
    return text;
}

} // namespace

CIMSPCommand::CIMSPCommand(int32_t fieldType, int32_t command, int32_t contentEncoding,
                           std::string content)
    : fieldType_(fieldType), command_(command), contentEncoding_(contentEncoding),
      content_(std::move(content))
{
}

CIMSPCommand::CIMSPCommand(int32_t fieldType) : CIMSPCommand(fieldType, IMSP_KEEPALIVE, 0, {}) {}

std::string CIMSPCommand::ToText() const
{
    std::string text = version_ + "\r\n";
    const bool hex = fieldType_ == IMSP_FIELDTYPE_HEX;
    if (hex) {
        text += "FieldType: " + HexField(IMSP_FIELDTYPE_HEX) + "\r\n";
        text += "Command: " + HexField(static_cast<uint32_t>(command_)) + "\r\n";
        text += "ContentEncoding: " + HexField(static_cast<uint32_t>(contentEncoding_)) + "\r\n";
    } else {
        text += std::string("Command: ") + CommandName(command_) + "\r\n";
        text += std::string("ContentEncoding: ") + ContentEncodingName(contentEncoding_) + "\r\n";
    }
    if (!content_.empty()) {
        const auto length = static_cast<uint32_t>(content_.size());
        text += "ContentLength: " + (hex ? HexField(length) : std::to_string(length)) + "\r\n";
        text += "Content: " + content_ + "\r\n";
    }
    text += "\r\n";
    return text;
}

#pragma once

#include <cstdint>
#include <string>

// One IMSP request.
class CIMSPCommand {
public:
    CIMSPCommand(int32_t fieldType, int32_t command, int32_t contentEncoding, std::string content);
    // A keep-alive request: no content, content encoding 0.
    explicit CIMSPCommand(int32_t fieldType);
    virtual ~CIMSPCommand() = default;

    // The header lines, each ending in CR LF, closed by an empty line.
    std::string ToText() const;

private:
    std::string _version = "IMSP/1.0";
    int32_t _fieldType;
    int32_t _command;
    int32_t _contentEncoding;
    std::string _content;
};

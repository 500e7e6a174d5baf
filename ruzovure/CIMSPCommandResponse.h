#pragma once

#include <cstdint>
#include <string>

// One IMSP response, filled line by line from received bytes.
class CIMSPCommandResponse {
public:
    CIMSPCommandResponse() = default;
    virtual ~CIMSPCommandResponse() = default;

    void Clear() { *this = CIMSPCommandResponse(); }

    // Reads the bytes (up to the first zero byte) as lines into the object. Returns the number of
    // bytes of the complete message, its closing empty line included, or 0 while that empty line
    // has not been received; what was read stays in the object either way.
    uint32_t Parse(const char* bytes, uint32_t count);

    const std::string& GetFirstLine() const { return _firstLine; }
    int32_t GetStatus() const { return _status; }
    int32_t GetFieldType() const { return _fieldType; }
    int32_t GetContentEncoding() const { return _contentEncoding; }
    int32_t GetContentOffset() const { return _contentOffset; }
    int32_t GetContentLength() const { return _contentLength; }
    const std::string& GetContent() const { return _content; }
    void SetContent(const std::string& content) { _content = content; }
    bool IsComplete() const { return _complete; }

private:
    void ReadHeader(const std::string& line, uint64_t position);
    int32_t ReadNumber(const std::string& value) const;

    std::string _firstLine;
    int32_t _status = 0;
    int32_t _fieldType = 0;
    int32_t _contentEncoding = 0;
    int32_t _contentOffset = 0;
    int32_t _contentLength = 0;
    std::string _content;
    bool _complete = false;
};

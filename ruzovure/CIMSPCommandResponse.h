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

    const std::string& GetFirstLine() const { return firstLine_; }
    int32_t GetStatus() const { return status_; }
    int32_t GetFieldType() const { return fieldType_; }
    int32_t GetContentEncoding() const { return contentEncoding_; }
    int32_t GetContentOffset() const { return contentOffset_; }
    int32_t GetContentLength() const { return contentLength_; }
    const std::string& GetContent() const { return content_; }
    void SetContent(const std::string& content) { content_ = content; }
    bool IsComplete() const { return complete_; }

private:
    void ReadHeader(const std::string& line, uint64_t position);
    int32_t ReadNumber(const std::string& value) const;

    std::string firstLine_;
    int32_t status_ = 0;
    int32_t fieldType_ = 0;
    int32_t contentEncoding_ = 0;
    int32_t contentOffset_ = 0;
    int32_t contentLength_ = 0;
    std::string content_;
    bool complete_ = false;
};

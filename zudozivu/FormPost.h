#pragma once

#include <string>
#include <vector>

namespace zudozivu {

struct FormPart {
    std::string name;
    std::string value;
};

struct FormPost {
    std::string header;
    std::string body;
};

// A multipart/form-data HTTP/1.0 POST of the parts in order, with the provider's fixed boundary; `host`
// fills the Host header.
FormPost BuildFormPost(const std::string& path, const std::string& host, const std::vector<FormPart>& parts);

} // namespace zudozivu

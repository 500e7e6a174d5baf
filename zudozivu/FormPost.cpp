/*
 * Assembles a multipart form request as two strings, header and body. The body is built first
 * because the header states its exact size.
 */
#include "FormPost.h"

#include <cstdio>

namespace zudozivu {

namespace {
constexpr const char* kBoundary = "--------------------------7d51bb2150306";
}

FormPost BuildFormPost(const std::string& path, const std::string& host, const std::vector<FormPart>& parts) {
    FormPost post;
    for (const FormPart& part : parts) {
        // Each part opens with two dashes and the boundary; the closing line adds two more dashes
        // after it. With no parts the body is that closing line alone.
        post.body += std::string("--") + kBoundary + "\r\n";
        post.body += "Content-Disposition: form-data; name=\"" + part.name + "\"\r\n\r\n";
        post.body += part.value + "\r\n";
    }
    post.body += std::string("--") + kBoundary + "--\r\n";
    post.header = "POST " + path + " HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                  "\r\nHost: " + host + "\r\nContent-Length: " + std::to_string(post.body.size()) +
                  "\r\nPragma: no-cache\r\n\r\n";
    return post;
}

} // namespace zudozivu

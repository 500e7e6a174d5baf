#pragma once

#include <string>

#include "basekit/Exception.h"

// The theme's failure to read its file: an Exception that keeps a copy of the parser's message.
class LnfException : public Exception {
public:
    LnfException(const char* function, std::string message)
        : Exception("Exception", ".\\lnf\\Lnf", 56, function, 0, nullptr, nullptr),
          _text(std::move(message)) {}

    const char* getMessage() const override { return _text.c_str(); }

private:
    std::string _text;
};

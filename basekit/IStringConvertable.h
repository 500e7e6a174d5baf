#pragma once

#include "basekit/IFormatable.h"

// An object with a text form.
class IStringConvertable {
public:
    virtual ~IStringConvertable() = default;
    // Writes the text form into out, replacing its text.
    virtual void toString(IFormatable& out) const = 0;

    const char* toText(IFormatable& out) const {
        toString(out);
        return out.getString();
    }
};

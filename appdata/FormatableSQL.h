#pragma once

#include "basekit/IFormatable.h"

// SQL text built with SQLite's printf: "%q" doubles every apostrophe of a text (for values inside '...'),
// "%d" writes an integer, "%s" inserts a program constant unchanged. getString is null until formatted.
class FormatableSQL : public IFormatable {
public:
    FormatableSQL() = default;
    explicit FormatableSQL(const char* fmt, ...);
    FormatableSQL(const FormatableSQL&) = delete;
    FormatableSQL& operator=(const FormatableSQL&) = delete;
    ~FormatableSQL() override;

    void format(const char* fmt, ...) override;
    const char* getString() const override { return _text; }

private:
    char* _text = nullptr;
};

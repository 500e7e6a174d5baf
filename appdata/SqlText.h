#pragma once

#include <string>

// SQL text assembled from pieces, each formatted with SQLite's printf ("%q" for values inside '...', "%d"
// for integers, "%s" only for program constants). Pieces are appended as data, so a percent sign in a
// value needs no doubling and no statement is cut at a fixed size.
class SqlText {
public:
    SqlText() = default;
    explicit SqlText(const char* fmt, ...);

    void append(const char* fmt, ...);
    const char* c_str() const { return _text.c_str(); }

private:
    std::string _text;
};

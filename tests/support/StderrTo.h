#pragma once

#include <string>

// Standard error pointed at a file (or closed, for an empty path) for the life of the object.
class StderrTo {
public:
    explicit StderrTo(const std::string& path);
    StderrTo(const StderrTo&) = delete;
    StderrTo& operator=(const StderrTo&) = delete;
    ~StderrTo();

private:
    const int _saved;
};

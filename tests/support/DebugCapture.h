#pragma once

#include <mutex>
#include <string>
#include <vector>

// Collects every debug-output write for the life of the object.
class DebugCapture {
public:
    DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    ~DebugCapture();

    std::vector<std::string> writes() const;
    // All writes joined.
    std::string text() const;
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _writes;
};

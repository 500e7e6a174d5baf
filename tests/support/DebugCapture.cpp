/*
 * Hooks the process's debug output and keeps each write as a string of its own, under a mutex
 * since writes may come from several threads.
 */
#include "support/DebugCapture.h"

#include "platform/sys/DebugSink.h"

DebugCapture::DebugCapture() {
    platform::sys::setDebugCapture([this](const char* text) {
        std::lock_guard<std::mutex> guard(_mutex);
        _writes.emplace_back(text);
    });
}

// The hook holds this object's address, so it is taken out before the members go.
DebugCapture::~DebugCapture() { platform::sys::setDebugCapture({}); }

std::vector<std::string> DebugCapture::writes() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _writes;
}

std::string DebugCapture::text() const {
    std::lock_guard<std::mutex> guard(_mutex);
    std::string all;
    for (const auto& write : _writes) {
        all += write;
    }
    return all;
}

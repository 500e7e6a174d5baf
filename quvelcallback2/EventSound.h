#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The event sound: a WAV file decoded once and played on the default audio device without waiting. A
// missing or undecodable file, or no device, plays nothing.
class EventSound {
public:
    EventSound() = default;
    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;
    ~EventSound();

    // Starts the file's sound unless a sound is still playing; false when nothing started.
    bool play(const std::string& path);

private:
    bool load(const std::string& path);
    bool openDevice();

    std::string _loaded;
    std::vector<int16_t> _samples;
    int32_t _channels = 0;
    int32_t _rate = 0;
    void* _device = nullptr;
    void* _context = nullptr;
    uint32_t _source = 0;
    uint32_t _buffer = 0;
};

#pragma once

#include <string>

// A loop device over an image file, detached when it goes; its path is empty when loop devices are
// refused here.
class LoopDevice {
public:
    explicit LoopDevice(const std::string& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

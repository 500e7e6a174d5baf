/*
 * Lends the control fake capture devices and feeds them samples. Each device handed out also goes
 * into a list, and speak() pushes the same bytes to every one still listed. One mutex guards the
 * list and the presence flag. The list does not own its devices: forget() only drops the pointers,
 * after their controls are gone and before the next speak().
 */
#include "TestMicrophone.h"

#include <cmath>
#include <mutex>

#include "support/audio/FakeCaptureDevice.h"

namespace {
std::mutex devicesMutex;
std::vector<FakeCaptureDevice*> devices;
bool present = true;
} // namespace

extern "C" CaptureDevice* ZirovezoVoiceCaptureDevice() {
    std::lock_guard<std::mutex> guard(devicesMutex);
    if (!present) return nullptr;
    auto* device = new FakeCaptureDevice();
    devices.push_back(device);
    return device;
}

namespace testmicrophone {

void setPresent(bool on) {
    std::lock_guard<std::mutex> guard(devicesMutex);
    present = on;
}

void forget() {
    std::lock_guard<std::mutex> guard(devicesMutex);
    devices.clear();
}

void speak(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    std::lock_guard<std::mutex> guard(devicesMutex);
    for (FakeCaptureDevice* device : devices) device->push(bytes);
}

std::vector<int16_t> tone(size_t count, size_t first) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // The phase counts from first, so tone(160, 160) carries on where tone(160) stops, without
        // a jump.
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(first + i) / 8000));
    }
    return samples;
}

} // namespace testmicrophone

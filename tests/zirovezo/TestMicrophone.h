#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The microphone the test program lends the control through its exported function
// `ZirovezoVoiceCaptureDevice`: every capture device the control makes hears what the test speaks.
namespace testmicrophone {
// Whether the control gets a microphone at all; with none it falls back to OpenAL capture.
void setPresent(bool present);
// Forgets the devices of controls that are gone.
void forget();
// Speaks into every device at once.
void speak(const std::vector<int16_t>& samples);
// A 440 Hz tone at 8000 Hz, samples first to first + count - 1.
std::vector<int16_t> tone(size_t count, size_t first = 0);
} // namespace testmicrophone

#pragma once

// The process-wide OpenAL output device and its context.

// Opens the default output device, creates a context on it and makes that current. Answers false, with
// nothing left open and captureAvailable untouched, when there is no audio device. captureAvailable tells
// whether a default capture device exists.
bool openAudioDevice(bool& captureAvailable);

// Closes the current context and its device.
void closeAudioDevice();

#pragma once

// The process-wide OpenAL output device and its context.

// Opens the default output device, creates a context on it and makes that current. Answers false, with
// nothing left open and captureAvailable untouched, when there is no audio device. captureAvailable tells
// whether a default capture device exists.
bool openAudioDevice(bool& captureAvailable);

// Closes the context that openAudioDevice made and its device (making no context current when it was
// current); a context another user made current since stays.
void closeAudioDevice();

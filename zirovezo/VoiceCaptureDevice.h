#pragma once

#include <memory>

#include "codec/audio/CaptureDevice.h"

// The capture device behind the control's voice engines: the one the hosting program hands out through
// its exported function `ZirovezoVoiceCaptureDevice` (a new device per call, owned by the caller), when
// it has one; OpenAL capture otherwise.
std::unique_ptr<CaptureDevice> makeVoiceCaptureDevice();

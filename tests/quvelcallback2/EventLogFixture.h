#pragma once

#include <string>

#include "quvelcallback2/logging/CallbackLog.h"
#include "quvelcallback2/logging/CallbackLogger.h"

// The process's event logger, moved onto a fresh file at the path. The local application data folder
// points into a temporary folder of the test run from the first call on.
CallbackLogger& eventLogAt(const std::string& path);

// An event with every field set; the number tells events apart.
CallbackLog sampleEvent(int32_t number);

/*
 * Defines the recorder type constants, which constinit makes ready before any dynamic
 * initialization runs.
 */
#include "vazava/pager/RecorderType.h"

constinit const RecorderType RecorderType::Recorder("REC.");
constinit const RecorderType RecorderType::Backup("BKUP");
constinit const RecorderType RecorderType::Archive("ARCH");
constinit const RecorderType RecorderType::Mirroring("MRNG");
constinit const RecorderType RecorderType::Flac("FLAC");

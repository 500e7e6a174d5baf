#pragma once

#include "vazava/pager/FourCharacterCode.h"

// The kind of device that wrote a storage; the default is four zero bytes.
class RecorderType : public FourCharacterCode<RecorderType> {
public:
    constexpr RecorderType() = default;
    constexpr explicit RecorderType(const char* text) : FourCharacterCode(text) {}

    static const RecorderType Recorder;
    static const RecorderType Backup;
    static const RecorderType Archive;
    static const RecorderType Mirroring;
    static const RecorderType Flac;
};

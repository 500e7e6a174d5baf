/*
 * Routes each field to the deinterlacer of its frame size and makes one when that size is new.
 * Deinterlacers stay in the set until the singleton goes, so the pointer found under _setMutex
 * remains good after the lock is dropped, even when the vector grows. A failed creation leaves
 * deinterlace as an exception, while failures during weaving come back as false.
 */
#include "codec/VideoDeinterlacer.h"

#include "basekit/DebugOutput.h"
#include "codec/Hi3511VideoDeinterlacerException.h"
#include "platform/chipkit/DeinterlacerKit.h"

namespace kit = platform::chipkit;

namespace {
constexpr const char* Source = "codec\\VideoDeinterlacer";
}

VideoDeinterlacer::Deinterlacer::~Deinterlacer() {
    try {
        cleanup();
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
}

void VideoDeinterlacer::Deinterlacer::init(int32_t width, int32_t frameHeight) {
    cleanup();
    const int32_t code =
        kit::deinterlacerCreate(&_state, width, frameHeight / 2, width, width / 2, width, width / 2);
    if (code != kit::DeinterlaceOk) {
        _state = nullptr;
        throw Hi3511VideoDeinterlacerException(Source, 91, __PRETTY_FUNCTION__, code);
    }
    _width = width;
    _height = frameHeight;
}

void VideoDeinterlacer::Deinterlacer::cleanup() {
    if (_state == nullptr) {
        return;
    }
    const int32_t code = kit::deinterlacerDestroy(_state);
    // Cleared before the code is checked, so that a second cleanup, such as the destructor's, does
    // not destroy the same state again.
    _state = nullptr;
    if (code != kit::DeinterlaceOk) {
        throw Hi3511VideoDeinterlacerException(Source, 106, __PRETTY_FUNCTION__, code);
    }
}

bool VideoDeinterlacer::Deinterlacer::process(const FieldPicture& field, uint8_t* outY, uint8_t* outU,
                                              uint8_t* outV) {
    MutexLock guard(_mutex);
    try {
        // Makes a missing state from the field's own size, which is half the frame height.
        if (_state == nullptr) {
            init(field.width, 2 * field.height);
        }
        return kit::deinterlacerProcess(_state, outY, outU, outV, field.y, field.u, field.v,
                                        field.fieldFlag) == kit::DeinterlaceOk;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        try {
            cleanup();
        } catch (const Exception& again) {
            debugPrintExceptionln(again);
        }
        return false;
    }
}

VideoDeinterlacer* VideoDeinterlacer::getInstance() {
    return singletonInstance<VideoDeinterlacer>();
}

VideoDeinterlacer::~VideoDeinterlacer() = default;

bool VideoDeinterlacer::deinterlace(const FieldPicture& field, uint8_t* outY, uint8_t* outU, uint8_t* outV) {
    const int32_t width = field.width;
    const int32_t frameHeight = 2 * field.height;
    Deinterlacer* deinterlacer = nullptr;
    {
        // Covers only the search and the creation; the weaving runs under the deinterlacer's own
        // mutex, so fields of different sizes do not wait for each other there.
        MutexLock guard(_setMutex);
        for (const auto& candidate : _deinterlacers) {
            if (candidate->width() == width && candidate->height() == frameHeight) {
                deinterlacer = candidate.get();
                break;
            }
        }
        if (deinterlacer == nullptr) {
            auto created = std::make_unique<Deinterlacer>();
            // Runs before the push_back: when it throws, the set is unchanged and the next field
            // of this size tries again.
            created->init(width, frameHeight);
            deinterlacer = created.get();
            _deinterlacers.push_back(std::move(created));
        }
    }
    return deinterlacer->process(field, outY, outU, outV);
}

size_t VideoDeinterlacer::deinterlacerCount() {
    MutexLock guard(_setMutex);
    return _deinterlacers.size();
}

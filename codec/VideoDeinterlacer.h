#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"
#include "codec/FieldPicture.h"

namespace platform::chipkit {
struct DeinterlacerState;
}

// Weaves the two fields of an interlaced frame into one picture through the chip kit's deinterlacer,
// keeping one kit state per picture size.
class VideoDeinterlacer : public ISingleton {
public:
    // One kit state for fields of one size.
    class Deinterlacer {
    public:
        Deinterlacer() = default;
        ~Deinterlacer();
        Deinterlacer(const Deinterlacer&) = delete;
        Deinterlacer& operator=(const Deinterlacer&) = delete;

        // Creates the kit state for frames of width x frameHeight; Hi3511VideoDeinterlacerException on
        // failure.
        void init(int32_t width, int32_t frameHeight);
        // Destroys the kit state; Hi3511VideoDeinterlacerException on failure.
        void cleanup();
        // Writes the field into its rows of the output planes (strides width and width / 2).
        bool process(const FieldPicture& field, uint8_t* outY, uint8_t* outU, uint8_t* outV);

        int32_t width() const { return _width; }
        int32_t height() const { return _height; }

    private:
        platform::chipkit::DeinterlacerState* _state = nullptr;
        Mutex _mutex;
        int32_t _width = 0;
        int32_t _height = 0;
    };

    static VideoDeinterlacer* getInstance();
    ~VideoDeinterlacer() override;

    // Weaves one field into the output planes; the picture is complete after its second field. The first
    // field of a new size makes a kit state for it (Hi3511VideoDeinterlacerException when that fails).
    bool deinterlace(const FieldPicture& field, uint8_t* outY, uint8_t* outU, uint8_t* outV);
    // Sizes served so far.
    size_t deinterlacerCount();

private:
    friend VideoDeinterlacer* singletonInstance<VideoDeinterlacer>();
    VideoDeinterlacer() = default;

    Mutex _setMutex;
    std::vector<std::unique_ptr<Deinterlacer>> _deinterlacers;
};

#pragma once

#include <cstdint>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"

class VemoH264Decoder;
struct SharedPicture;

// The process-wide user of the shared H.264 decoder for the Hr320 and DM816x families: every call but
// decode runs under one mutex; exceptions become logged messages and false or null results.
class VemoVideoDecoder : public ISingleton {
public:
    static VemoVideoDecoder* getInstance();

    void start();
    // Releases the decoder library's tables once, when started.
    void stop();
    VemoH264Decoder* create();
    bool destroy(VemoH264Decoder* handle);
    bool open(VemoH264Decoder* handle, int32_t width, int32_t height);
    // Decodes one unit in the frame layout; the bytes consumed (0 without a picture). Each handle is used by
    // one thread, so this call is not serialised.
    int32_t decode(VemoH264Decoder* handle, const uint8_t* data, int32_t length, uint8_t* buffer,
                   int32_t bufferSize, int32_t lineWidth);

    // The same, handing out the decoder's own width x height picture instead of copying it.
    int32_t decodeShared(VemoH264Decoder* handle, const uint8_t* data, int32_t length, int32_t width,
                         int32_t height, SharedPicture& picture);

    bool started();
    int32_t handleCount();

private:
    friend VemoVideoDecoder* singletonInstance<VemoVideoDecoder>();
    VemoVideoDecoder() = default;

    Mutex _mutex;
    bool _started = false;
    int32_t _handles = 0;
};

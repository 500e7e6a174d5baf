#pragma once

#include <cstdint>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "codec/CodecInfo.h"
#include "codec/IAudioDecoder.h"
#include "codec/IAudioEncoder.h"
#include "codec/IVideoDecoder.h"

// The owner of one camera's audio encoder, audio decoder and video decoder, each chosen by the stream's
// codec codes and replaced when the codes change. Each slot has its own mutex, so the audio and the video
// thread may use one adapter at once; the coder a getter returns is used without the lock by the one thread
// that serves its slot, and only until the next call with other codes.
class CodecAdapter {
public:
    CodecAdapter() = default;
    CodecAdapter(const CodecAdapter&) = delete;
    CodecAdapter& operator=(const CodecAdapter&) = delete;
    // Closes and deletes the coders.
    virtual ~CodecAdapter();

    // New coders for the codes, or null when none serves them.
    virtual IAudioEncoder* createAudioEncoder(const CodecInfo& info);
    virtual IAudioDecoder* createAudioDecoder(const CodecInfo& info);
    virtual IVideoDecoder* createVideoDecoder(const CodecInfo& info);

    // The slot's coder for the codes: codes other than the slot's last close and delete its coder; an empty
    // slot makes one and calls its init (whose exception passes to the caller, the coder staying in the
    // slot). Null when none serves the codes; the slot is tried again on every call.
    IAudioEncoder* audioEncoder(const CodecInfo& info);
    IAudioDecoder* audioDecoder(const CodecInfo& info);
    IVideoDecoder* videoDecoder(const CodecInfo& info);
    // The same for a recorder's audio kind code; null for an unknown kind.
    IAudioEncoder* audioEncoderFor(uint32_t audioKind);
    IAudioDecoder* audioDecoderFor(uint32_t audioKind);

    // The codes of a recorder's audio kind ("vemo", "dvi4", "imad"); false for any other kind.
    static bool codecInfoForAudioKind(uint32_t audioKind, CodecInfo& info);

private:
    template <class Coder> struct Slot {
        Mutex mutex;
        CodecInfo info;
        std::unique_ptr<Coder> coder;
    };

    template <class Coder, class Create>
    static Coder* coderFor(Slot<Coder>& slot, const CodecInfo& info, Create create);
    template <class Coder> static void release(Slot<Coder>& slot);

    Slot<IAudioEncoder> _audioEncoder;
    Slot<IAudioDecoder> _audioDecoder;
    Slot<IVideoDecoder> _videoDecoder;
};

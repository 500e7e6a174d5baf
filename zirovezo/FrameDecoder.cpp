/*
 * Turns media frames into pictures and sound with the codec adapter of the frame's index.
 * decodePicture() picks a decoder by the frame's codec codes and then takes one of three ways:
 * motion JPEG, a picture shared by the decoder, or a decode into the index's own buffer. The
 * adapter table is locked only while pointers are swapped or copied, never during a decode.
 */
#include "zirovezo/FrameDecoder.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/CodecCodes.h"
#include "codec/MediaFrame.h"
#include "protocol/RemoteAudioInfo.h"

FrameDecoder::FrameDecoder() : _sound(kSoundBufferSize) {
    recreateAdapters();
}

// The new adapters are built before the lock is taken and the old ones are released after it, so
// other threads wait only for two swaps.
void FrameDecoder::recreateAdapters() {
    std::array<std::shared_ptr<CodecAdapter>, kIndexCount> fresh;
    for (auto& each : fresh) each = std::make_shared<CodecAdapter>();
    std::array<std::shared_ptr<CodecAdapter>, kIndexCount> old;
    {
        MutexLock guard(_mutex);
        old.swap(_adapters);
        _adapters.swap(fresh);
    }
    // The old adapters go here, or with the last decode that still holds one.
}

// The copy made under the lock keeps the adapter alive for the caller even if recreateAdapters()
// replaces it right afterwards.
std::shared_ptr<CodecAdapter> FrameDecoder::adapter(int32_t index) {
    if (index < 0 || index >= kIndexCount) return nullptr;
    MutexLock guard(_mutex);
    return _adapters[static_cast<size_t>(index)];
}

// Only the vendor and the model are replaced; codec, subtype and variant stay as the frame gave
// them.
CodecInfo FrameDecoder::videoCodecInfo(const MediaFrame& frame) {
    CodecInfo info;
    if (!frame.codecInfo(info) || info.model() == 0) {
        info = CodecInfo(CodecCodes::VendorHiSi, CodecCodes::Model3510, info.codec(), info.subType(), info.variant());
    }
    return info;
}

// Relies on growBuffer() having sized the index's buffer for this frame. A failed decode closes
// the decoder.
bool FrameDecoder::decodeInto(IVideoDecoder& decoder, int32_t index, const MediaFrame& frame, Picture& picture) {
    std::vector<uint8_t>& buffer = _pictures[static_cast<size_t>(index)];
    if (!decoder.decodeVideo(frame, true, picture.planes, buffer.data(), static_cast<uint32_t>(buffer.size()))) {
        debugPrint("decodeVideoFrame decoder failed 1, camera = %d, Error = %u\n", index, static_cast<unsigned>(errno));
        decoder.close();
        return false;
    }
    return true;
}

bool FrameDecoder::decodeShared(IVideoDecoder& decoder, int32_t index, const MediaFrame& frame, Picture& picture) {
    SharedPicture shared;
    if (!decoder.decodeSharedPicture(frame, shared)) {
        debugPrint("decodeVideoFrame decoder failed 1, camera = %d, Error = %u\n", index, static_cast<unsigned>(errno));
        decoder.close();
        return false;
    }
    // These strides replace the ones decodePicture() derived from the frame width, as the
    // decoder's rows may be padded.
    for (int plane = 0; plane < 3; ++plane) {
        picture.planes[plane] = shared.planes[plane];
        picture.strides[plane] = shared.strides[plane];
    }
    // Without the owner the decoder could reuse the planes while the picture is still being drawn.
    picture.owner = std::move(shared.owner);
    picture.hardware = false;
    return true;
}

bool FrameDecoder::growBuffer(int32_t index, const MediaFrame& frame) {
    std::vector<uint8_t>& buffer = _pictures[static_cast<size_t>(index)];
    // Luma takes width x height, and two chroma planes with rows half as wide take at most as much
    // again. For 1920 x 1080 that is 4147200 bytes.
    const size_t needed = static_cast<size_t>(frame.width()) * frame.height() * 2;
    if (buffer.size() >= needed) return true;
    try {
        // Frees the old memory first, so the two buffers never exist together and resize() has no
        // old bytes to copy.
        std::vector<uint8_t>().swap(buffer);
        buffer.resize(needed);
        return true;
    } catch (const std::bad_alloc&) {
        // Leaves the buffer empty, so the next frame tries the allocation again.
        std::vector<uint8_t>().swap(buffer);
        debugPrint("decodeVideoFrame catch2...Error = %u, width = %d, height = %d\n", static_cast<unsigned>(ENOMEM),
                   frame.width(), frame.height());
        return false;
    }
}

bool FrameDecoder::decodePicture(int32_t index, const MediaFrame& frame, Picture& picture, bool shownSmall) {
    if (index < 0 || index >= kIndexCount) return false;
    const CodecInfo info = videoCodecInfo(frame);
    // Cannot be null, as the index was checked above. Holding it in the picture keeps the
    // decoder's planes alive until the picture is released.
    picture.adapter = adapter(index);
    // Pictures the decoder writes into a buffer have their rows back to back.
    picture.strides[0] = frame.width();
    picture.strides[1] = picture.strides[2] = frame.width() / 2;
    IVideoDecoder* decoder = nullptr;
    try {
        decoder = picture.adapter->videoDecoder(info);
        if (!decoder) return false;
        decoder->setLoopFilterSkipped(shownSmall);
        // No buffer is passed for motion JPEG, so this way skips growBuffer().
        if (info.codec() == CodecCodes::CodecMjpg) return decoder->decodeVideo(frame, true, picture.planes, nullptr, 0);
        if (decoder->sharesPictures()) return decodeShared(*decoder, index, frame, picture);
        if (!growBuffer(index, frame) || !decodeInto(*decoder, index, frame, picture)) return false;
        picture.hardware = false;
        void* surface = nullptr;
        // True without a surface means the hardware gave no usable picture. The decoder is then
        // set to software and the same frame is decoded again, so that it is not lost.
        if (decoder->hardwareFrame(surface)) {
            if (surface) {
                picture.hardware = true;
                picture.surface = surface;
                return true;
            }
            decoder->setSoftwareOnly(1);
            return decodeInto(*decoder, index, frame, picture);
        }
        return true;
    } catch (const Exception& exception) {
        debugPrintException(exception);
        debugPrint("decodeVideoFrame catch...Exception, codec info = %d, Error = %u\n", static_cast<int>(info.model()),
                   static_cast<unsigned>(errno));
    } catch (...) {
        debugPrint("decodeVideoFrame catch..., codec info = %d, Error = %u\n", static_cast<int>(info.model()),
                   static_cast<unsigned>(errno));
    }
    // Still null when the exception came from the lookup of the decoder itself.
    if (decoder) decoder->close();
    return false;
}

bool FrameDecoder::decodeSound(const RemoteAudioInfo* option, int32_t index, const MediaFrame& frame,
                               const uint8_t*& samples, int32_t& length) {
    // Held until the return, so the decoder outlives a recreateAdapters() on another thread.
    const std::shared_ptr<CodecAdapter> owner = adapter(index);
    if (!owner) return false;
    try {
        IAudioDecoder* decoder = nullptr;
        CodecInfo info;
        if (frame.codecInfo(info) && info.vendor() != 0) {
            if (info.codec() == CodecCodes::CodecPcm) {
                // PCM needs no decoding: the samples are the frame's own payload, so the frame
                // must outlive their use.
                samples = frame.payload();
                length = static_cast<int32_t>(frame.payloadSize());
                return true;
            }
            decoder = owner->audioDecoder(info);
        }
        // Reached without a decoder when the frame names no vendor or when its codes led to none;
        // the session's option then decides.
        if (!decoder) {
            if (!option || option->codec() == 0) return false;
            decoder = owner->audioDecoderFor(option->codec());
            if (!decoder) return false;
        }
        std::memset(_sound.data(), 0, _sound.size());
        // Goes in as the buffer's capacity and comes back as the number of bytes decoded.
        int32_t bytes = kSoundBufferSize;
        if (!decoder->decodeAudio(frame, _sound.data(), bytes)) return false;
        // One buffer serves all indices, so a call for another camera overwrites these samples
        // too.
        samples = _sound.data();
        length = bytes;
        return true;
    } catch (const Exception& exception) {
        debugPrintException(exception);
    } catch (...) {
        debugPrint("decodeAudioFrame exception\n");
    }
    return false;
}

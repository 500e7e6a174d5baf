// Media from a recorder: the wire frame header and the extension records behind its payload, start-code
// splitting and the unit scanners over the payload, every audio decoder, and the watermark detector's
// slice parser.
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "basekit/ByteBuffer.h"
#include "basekit/Exception.h"
#include "codec/ADPCMAudioDecoder.h"
#include "codec/CodecInfo.h"
#include "codec/G726AudioDecoder.h"
#include "codec/MediaFrame.h"
#include "codec/MediaFrameWire.h"
#include "codec/NalUnits.h"
#include "codec/PCMAQyxAudioDecoder.h"
#include "codec/PCMUQyxAudioDecoder.h"
#include "codec/hi3511/H264UnitScanner.h"
#include "codec/hr320/Hr320AudioDecoder.h"
#include "codec/hr320/Hr320UnitHeader.h"
#include "codec/watermark/WatermarkDetector.h"
#include "protocol/Packet.h"

namespace {
// Needs setData() to have run first, as the extension records lie behind the payload. All tags
// from 0 to 15 are asked for, present or not, so the look-up also meets tags the frame lacks.
void readExtensions(const MediaFrame& frame) {
    for (uint16_t tag = 0; tag < 16; ++tag) {
        uint16_t length = 0;
        const uint8_t* value = nullptr;
        frame.findExtension(tag, length, value);
        frame.hasExtension(tag);
    }
    CodecInfo codec;
    frame.codecInfo(codec);
    uint32_t format = 0;
    frame.getFormatCode(format);
    frame.cameraTitle();
    frame.extensionText6();
    frame.streamConfig();
}

void scanUnits(const uint8_t* data, uint32_t length) {
    std::vector<NalUnit> units;
    splitNalUnits(data, length, length, units);
    // A unit length of 0 ends the walk, as it would never advance. The step limit bounds the time
    // spent on tiny units: with one-byte units, a 10000-byte payload is left after 4096 bytes.
    for (uint32_t at = 0, steps = 0; at < length && steps < 4096; ++steps) {
        const uint32_t unit = H264UnitScanner::nextUnitLength(data + at, length - at);
        if (unit == 0) {
            break;
        }
        at += unit;
    }
    // The header is built from a bare pointer with no length, so a shorter payload must not reach
    // it.
    if (length >= static_cast<uint32_t>(Hr320UnitHeader::Size)) {
        const Hr320UnitHeader header(data);
        header.unitLength();
        header.structureCode();
        header.decoderSelector();
        header.watermarkStrength();
    }
}

// Runs each decoder through both overloads, one on the bare bytes and one on the frame. The
// decoders are made anew for each input, so no state carries over.
void decodeAudio(const uint8_t* data, int32_t length, const MediaFrame& frame) {
    std::vector<std::unique_ptr<IAudioDecoder>> decoders;
    decoders.push_back(std::make_unique<ADPCMAudioDecoder>(4));
    decoders.push_back(std::make_unique<G726AudioDecoder>(16000, 4));
    decoders.push_back(std::make_unique<G726AudioDecoder>(32000, 0));
    decoders.push_back(std::make_unique<PCMAQyxAudioDecoder>());
    decoders.push_back(std::make_unique<PCMUQyxAudioDecoder>());
    decoders.push_back(std::make_unique<Hr320AudioDecoder>());
    // Eight output bytes per input byte plus a fixed 4096: 100 bytes of payload get 4896, and an
    // empty payload still gets a real buffer.
    std::vector<uint8_t> output(static_cast<size_t>(length) * 8 + 4096);
    for (auto& decoder : decoders) {
        decoder->init();
        int32_t outputBytes = static_cast<int32_t>(output.size());
        decoder->decodeAudio(data, length, output.data(), outputBytes);
        // Set back to the full capacity, in case the first call changed it.
        outputBytes = static_cast<int32_t>(output.size());
        decoder->decodeAudio(frame, output.data(), outputBytes);
        decoder->close();
    }
}

// The detector is one shared instance, so init() and release() bracket each input and the results
// are read between them.
void detectWatermark(const uint8_t* data, int32_t length) {
    WatermarkDetector& detector = WatermarkDetector::instance();
    detector.init();
    // The first payload byte also picks the last argument, from 0 to 7: a byte of 45 gives 5, and
    // an empty payload gives 0.
    detector.detect(data, length, length > 0 ? data[0] % 8 : 0);
    detector.samples();
    detector.sliceMacroblocks();
    detector.sliceComplete();
    detector.release();
}
} // namespace

DVR_FUZZ_TARGET(fuzzMedia) {
    fuzz::quietDebugOutput();
    std::vector<uint8_t> bytes(data, data + size);
    MediaFrame frame;
    // Until a header is accepted, the whole input stands in as the payload, so the scanners and
    // decoders also run on inputs without a valid header. The pointer and the frame's data both
    // point into bytes, which must outlive them.
    const uint8_t* payload = bytes.data();
    uint32_t payloadLength = static_cast<uint32_t>(size);
    try {
        ByteBuffer packet(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
        packet.setOrder(Packet::kOrder); // the wire's order, as the analyzers read it
        readWireMediaHeader(packet, frame);
        // Widened before adding, so the sum cannot wrap: 4294967295 plus 2 gives 4294967297 and
        // fails the check below, where a 32-bit sum would give 1 and pass.
        const uint64_t dataSize = uint64_t{frame.payloadSize()} + frame.extensionLength();
        // As the analyzers do: a frame whose data runs past the packet is dropped.
        if (dataSize <= static_cast<uint64_t>(packet.remaining())) {
            frame.setData(bytes.data() + packet.position());
            readExtensions(frame);
            payload = frame.payload();
            payloadLength = frame.payloadSize();
        } else {
            // Clears the sizes already read, so that decodeAudio() does not get a frame announcing
            // data it was never given.
            frame = MediaFrame();
        }
    } catch (const Exception&) {
        frame = MediaFrame();
    }
    scanUnits(payload, payloadLength);
    decodeAudio(payload, static_cast<int32_t>(payloadLength), frame);
    detectWatermark(payload, static_cast<int32_t>(payloadLength));
    return 0;
}

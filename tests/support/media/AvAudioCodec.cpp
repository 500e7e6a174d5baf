/*
 * Runs test audio through libavcodec coders picked by name. Both directions fill a mono codec
 * context held by a Context, open it, feed it and append whatever comes out to one vector. Failed
 * setup steps are reported as gtest expectations, which do not end the function; only an unknown
 * coder name returns early, with an empty result.
 */
#include "AvAudioCodec.h"

#include <cstring>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace avaudio {

namespace {
constexpr int32_t SampleRate = 8000;

// Owns the libavcodec objects of one call. The free functions accept a null pointer, so the
// destructor also holds when codec was not allocated.
struct Context {
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Context() {
        avcodec_free_context(&codec);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

// Reads plane 0 alone, which covers interleaved and planar 16-bit output alike because the sound
// is mono.
void appendSamples(const AVFrame* frame, std::vector<int16_t>& out) {
    const int16_t* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
    out.insert(out.end(), samples, samples + frame->nb_samples);
}
} // namespace

std::vector<int16_t> decode(const char* decoderName, int32_t bitsPerCode,
                            const std::vector<uint8_t>& packet) {
    std::vector<int16_t> out;
    const AVCodec* decoder = avcodec_find_decoder_by_name(decoderName);
    EXPECT_NE(decoder, nullptr) << decoderName;
    if (!decoder) {
        return out;
    }
    Context c;
    c.codec = avcodec_alloc_context3(decoder);
    c.codec->sample_rate = SampleRate;
    av_channel_layout_default(&c.codec->ch_layout, 1);
    c.codec->bits_per_coded_sample = bitsPerCode;
    // The whole packet is declared as one block, for decoders that go by block_align.
    c.codec->block_align = static_cast<int>(packet.size());
    EXPECT_EQ(avcodec_open2(c.codec, decoder, nullptr), 0);
    EXPECT_TRUE(c.codec->sample_fmt == AV_SAMPLE_FMT_S16 || c.codec->sample_fmt == AV_SAMPLE_FMT_S16P);
    av_new_packet(c.packet, static_cast<int>(packet.size()));
    std::memcpy(c.packet->data, packet.data(), packet.size());
    EXPECT_EQ(avcodec_send_packet(c.codec, c.packet), 0);
    // A null packet starts draining: the loop below then also gets frames the decoder held back,
    // and ends once it has none left.
    avcodec_send_packet(c.codec, nullptr);
    while (avcodec_receive_frame(c.codec, c.frame) == 0) {
        appendSamples(c.frame, out);
    }
    return out;
}

std::vector<uint8_t> encode(const char* encoderName, int32_t bitRate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    EXPECT_NE(encoder, nullptr) << encoderName;
    if (!encoder) {
        return out;
    }
    Context c;
    c.codec = avcodec_alloc_context3(encoder);
    c.codec->sample_rate = SampleRate;
    c.codec->bit_rate = bitRate;
    c.codec->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c.codec->ch_layout, 1);
    EXPECT_EQ(avcodec_open2(c.codec, encoder, nullptr), 0);
    // An encoder that takes frames of any size gives 0.
    const size_t frameSize = c.codec->frame_size > 0 ? static_cast<size_t>(c.codec->frame_size) : 1024;
    // Samples short of a whole frame at the end are left out: with 2500 samples and a frame size
    // of 1024, two frames go in and 452 samples remain.
    for (size_t done = 0; done + frameSize <= samples.size(); done += frameSize) {
        c.frame->nb_samples = static_cast<int>(frameSize);
        c.frame->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&c.frame->ch_layout, 1);
        EXPECT_EQ(av_frame_get_buffer(c.frame, 0), 0);
        std::memcpy(c.frame->data[0], samples.data() + done, frameSize * 2);
        EXPECT_EQ(avcodec_send_frame(c.codec, c.frame), 0);
        // Drops the buffer and resets the fields, which is why they are set again for each frame.
        av_frame_unref(c.frame);
        while (avcodec_receive_packet(c.codec, c.packet) == 0) {
            out.insert(out.end(), c.packet->data, c.packet->data + c.packet->size);
            av_packet_unref(c.packet);
        }
    }
    return out;
}

} // namespace avaudio

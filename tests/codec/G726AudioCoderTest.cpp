/*
 * Checks the G.726 encoder and decoder at four bit rates against spandsp and FFmpeg. The two sides
 * pack differently: the encoder puts the first code into the high bits of a byte, while the
 * decoder takes it from the low bits, so one's output is not fed to the other. The helpers produce
 * spandsp's bare codes, one per byte, and pack them either way for an exact comparison. Other
 * tests cover bits carried between calls, a header to skip, unknown rates and output limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <spandsp.h>
#include <vector>

#include "support/media/AvAudioCodec.h"
#include "codec/G726AudioDecoder.h"
#include "codec/G726AudioEncoder.h"
#include "codec/MediaFrame.h"

namespace {
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<int16_t> tone(int count) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        // The two amplitudes add up to at most 11000, so the cast cannot overflow.
        samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.3) + 3000 * std::sin(i * 1.1)));
    }
    return samples;
}

std::vector<uint8_t> encode(G726AudioEncoder& encoder, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> pcm = pcmBytes(samples);
    // Eight spare bytes of 0xEE lie behind the largest possible output; the byte just after the
    // returned length must still hold 0xEE.
    std::vector<uint8_t> out(pcm.size() + 8, 0xEE);
    const int32_t n = encoder.encodeAudio(pcm.data(), static_cast<int32_t>(pcm.size()), out.data(),
                                          static_cast<int32_t>(out.size()));
    EXPECT_GE(n, 0);
    EXPECT_EQ(out[n], 0xEE);
    out.resize(n);
    return out;
}

std::vector<int16_t> decode(G726AudioDecoder& decoder, const std::vector<uint8_t>& data) {
    // One byte holds at most four 2-bit codes, that is 8 bytes of PCM, so 16 per byte is ample.
    // The extra 8 keep the buffer non-empty for empty data.
    std::vector<uint8_t> out(data.size() * 16 + 8, 0xEE);
    // Goes in as the capacity of the output and comes back as the number of bytes written.
    int32_t bytes = static_cast<int32_t>(out.size());
    EXPECT_TRUE(decoder.decodeAudio(data.data(), static_cast<int32_t>(data.size()), out.data(), bytes));
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < bytes; i += 2) {
        samples.push_back(static_cast<int16_t>(out[i] | out[i + 1] << 8));
    }
    return samples;
}

// spandsp's coder with one code per byte: the codes themselves, for checking the packings.
std::vector<uint8_t> unpackedCodes(int32_t bitRate, const std::vector<int16_t>& samples) {
    // A null state makes spandsp allocate one, which g726_free releases. A fresh state per call
    // means the codes always start from the initial predictor.
    g726_state_t* state = g726_init(nullptr, bitRate, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    std::vector<uint8_t> codes(samples.size());
    codes.resize(g726_encode(state, codes.data(), samples.data(), static_cast<int>(samples.size())));
    g726_free(state);
    return codes;
}

std::vector<int16_t> decodeUnpacked(int32_t bitRate, const std::vector<uint8_t>& codes) {
    g726_state_t* state = g726_init(nullptr, bitRate, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    std::vector<int16_t> samples(codes.size());
    samples.resize(g726_decode(state, samples.data(), codes.data(), static_cast<int>(codes.size())));
    g726_free(state);
    return samples;
}

// Packs codes of the given width, the first code of a byte in its most (left) or least (right)
// significant bits.
std::vector<uint8_t> pack(const std::vector<uint8_t>& codes, int32_t bits, bool left) {
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;
    int32_t count = 0;
    for (uint8_t code : codes) {
        // For the 2-bit codes 1, 2, 3, 0 the left packing gives 0x6C and the right packing 0x39.
        pending = left ? (pending << bits) | code : pending | static_cast<uint32_t>(code) << count;
        count += bits;
        while (count >= 8) {
            // When packing left, bits already written stay in pending above the count; the cast to
            // one byte drops them.
            bytes.push_back(static_cast<uint8_t>(left ? pending >> (count - 8) : pending));
            if (!left) {
                pending >>= 8;
            }
            count -= 8;
        }
    }
    // Bits that do not fill a last byte are not returned.
    return bytes;
}

// Mean absolute difference from index from onwards. The callers skip 200 samples, in which the
// codec is still adapting. b must be at least as long as a, and a longer than from.
double meanError(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from) {
    double sum = 0;
    for (size_t i = from; i < a.size(); ++i) {
        sum += std::abs(a[i] - b[i]);
    }
    return sum / (a.size() - from);
}

// Divided by 8000 samples per second, these give code widths of 2, 3, 4 and 5 bits.
const int32_t BitRates[] = {16000, 24000, 32000, 40000};
} // namespace

TEST(G726AudioCoderTest, EncoderPacksTheFirstCodeIntoTheHighBits) {
    // 80 samples fill whole bytes at every width (20, 30, 40 and 50 bytes), so no bits are left
    // over in the comparison.
    const std::vector<int16_t> samples = tone(80);
    for (int32_t rate : BitRates) {
        G726AudioEncoder encoder(rate);
        EXPECT_EQ(encode(encoder, samples), pack(unpackedCodes(rate, samples), rate / 8000, true)) << rate;
    }
}

TEST(G726AudioCoderTest, EncoderKeepsBitsThatDoNotFillAByte) {
    const std::vector<int16_t> samples = tone(4);
    const std::vector<uint8_t> codes = unpackedCodes(16000, samples);
    G726AudioEncoder encoder(16000);
    // Three 2-bit codes are only 6 bits, so no byte comes out yet; the encoder keeps them until
    // the fourth sample completes the byte.
    EXPECT_TRUE(encode(encoder, {samples[0], samples[1], samples[2]}).empty());
    const std::vector<uint8_t> byte = encode(encoder, {samples[3]});
    ASSERT_EQ(byte.size(), 1u);
    EXPECT_EQ(byte[0] >> 6, codes[0]);
    EXPECT_EQ(byte[0], codes[0] << 6 | codes[1] << 4 | codes[2] << 2 | codes[3]);
}

TEST(G726AudioCoderTest, DecoderTakesTheFirstCodeFromTheLowBits) {
    const std::vector<uint8_t> data = {0x5A, 0xC3, 0x96, 0x21, 0x7E, 0x0F, 0xB4, 0x68, 0x11, 0xE9};
    for (int32_t rate : BitRates) {
        const int32_t bits = rate / 8000;
        std::vector<uint8_t> codes;
        // Stops when fewer bits than one code remain: at 3 bits, 80 bits give 26 codes and leave 2
        // bits.
        for (size_t bit = 0; bit + bits <= data.size() * 8; bit += bits) {
            uint32_t code = 0;
            for (int32_t k = 0; k < bits; ++k) {
                // Bit k of the code is the k-th next bit of the stream, counted from the low end
                // of each byte. At 2 bits, 0x5A yields 2, 2, 1, 1.
                code |= ((data[(bit + k) / 8] >> ((bit + k) % 8)) & 1u) << k;
            }
            codes.push_back(static_cast<uint8_t>(code));
        }
        G726AudioDecoder decoder(rate, 0);
        EXPECT_EQ(decode(decoder, data), decodeUnpacked(rate, codes)) << rate;
    }
}

TEST(G726AudioCoderTest, DecodedSampleCounts) {
    struct Case {
        int32_t rate;
        std::vector<uint8_t> data;
        size_t samples;
    };
    // Samples are the data bits divided by the code width, such as 24 / 3 = 8. Empty data counts
    // as success with no samples.
    const Case cases[] = {
        {24000, {0x12, 0x34, 0x56}, 8}, {40000, {1, 2, 3, 4, 5}, 8}, {16000, {0xFF}, 4}, {32000, {}, 0}};
    for (const Case& c : cases) {
        G726AudioDecoder decoder(c.rate, 0);
        EXPECT_EQ(decode(decoder, c.data).size(), c.samples) << c.rate;
    }
    // Leftover bits wait for the next block: 24 kbit/s, one byte then two.
    G726AudioDecoder decoder(24000, 0);
    // 8 bits hold two 3-bit codes and leave 2 bits; with the next 16 bits that makes 18, or six
    // codes.
    EXPECT_EQ(decode(decoder, {0x12}).size(), 2u);
    EXPECT_EQ(decode(decoder, {0x34, 0x56}).size(), 6u);
}

TEST(G726AudioCoderTest, HiSiliconHeaderIsSkippedInTheFrameFormOnly) {
    const std::vector<uint8_t> payload = {0x00, 0x01, 0x02, 0x00, 0x5A, 0xC3, 0x96, 0x21};
    MediaFrame frame;
    frame.setData(payload.data());
    frame.setPayloadLength(static_cast<uint32_t>(payload.size()));
    std::vector<uint8_t> out(64);
    int32_t bytes = 64;
    // The second argument is the number of header bytes to skip. Of the 8 payload bytes 4 remain,
    // giving 8 samples or 16 bytes.
    G726AudioDecoder framed(32000, 4);
    ASSERT_TRUE(framed.decodeAudio(frame, out.data(), bytes));
    EXPECT_EQ(bytes, 16);
    G726AudioDecoder raw(32000, 4);
    // The form that takes a plain pointer ignores the header length and decodes all 8 bytes into
    // 16 samples.
    EXPECT_EQ(decode(raw, payload).size(), 16u);

    MediaFrame tooShort;
    tooShort.setData(payload.data());
    // Shorter than the 4-byte header, so the frame is refused and the byte count keeps its value.
    tooShort.setPayloadLength(3);
    bytes = 64;
    EXPECT_FALSE(framed.decodeAudio(tooShort, out.data(), bytes));
    EXPECT_EQ(bytes, 64);
}

TEST(G726AudioCoderTest, RoundTripAtEveryRate) {
    // Our encoder's left packing read back by spandsp with the same packing.
    const std::vector<int16_t> samples = tone(1600);
    // Largest mean error allowed at each entry of BitRates; it falls as the codes get wider.
    const double bounds[] = {1400, 600, 250, 100};
    for (size_t r = 0; r < 4; ++r) {
        const int32_t rate = BitRates[r];
        G726AudioEncoder encoder(rate);
        const std::vector<uint8_t> coded = encode(encoder, samples);
        EXPECT_EQ(coded.size(), samples.size() * (rate / 8000) / 8) << rate;
        g726_state_t* state = g726_init(nullptr, rate, G726_ENCODING_LINEAR, G726_PACKING_LEFT);
        std::vector<int16_t> decoded(samples.size());
        decoded.resize(g726_decode(state, decoded.data(), coded.data(), static_cast<int>(coded.size())));
        g726_free(state);
        ASSERT_EQ(decoded.size(), samples.size());
        EXPECT_LT(meanError(decoded, samples, 200), bounds[r]) << rate;
    }
}

TEST(G726AudioCoderTest, NoCoderStateForAnUnknownBitRate) {
    // Neither 8000 nor 12345 is a G.726 rate. Construction still succeeds, and the failure shows
    // in each coding call: -1 from the encoder, false from both decoder forms.
    G726AudioEncoder encoder(8000);
    const std::vector<uint8_t> pcm(64, 0);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 64, out.data(), 64), -1);
    G726AudioDecoder decoder(12345, 0);
    int32_t bytes = 64;
    EXPECT_FALSE(decoder.decodeAudio(pcm.data(), 8, out.data(), bytes));
    MediaFrame frame;
    frame.setData(pcm.data());
    frame.setPayloadLength(8);
    EXPECT_FALSE(decoder.decodeAudio(frame, out.data(), bytes));
}

TEST(G726AudioCoderTest, NothingIsWrittenPastTheBuffers) {
    const std::vector<uint8_t> pcm = pcmBytes(tone(16));
    std::vector<uint8_t> out(16, 0xEE);
    G726AudioEncoder encoder(40000);
    // 16 samples of 5 bits need 10 bytes. With room for 9 the encoder returns 0 and writes
    // nothing; the same input then succeeds with room for 10.
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 32, out.data(), 9), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 32, out.data(), 10), 10);

    G726AudioDecoder decoder(16000, 0);
    const std::vector<uint8_t> data(4, 0x5A);
    // 4 bytes hold 16 codes of 2 bits, which need 32 bytes of PCM. One byte less is refused, with
    // both the count and the buffer untouched.
    int32_t bytes = 31;
    std::vector<uint8_t> pcmOut(32, 0xEE);
    EXPECT_FALSE(decoder.decodeAudio(data.data(), 4, pcmOut.data(), bytes));
    EXPECT_EQ(bytes, 31);
    EXPECT_EQ(pcmOut[0], 0xEE);
    bytes = 32;
    EXPECT_TRUE(decoder.decodeAudio(data.data(), 4, pcmOut.data(), bytes));
    EXPECT_EQ(bytes, 32);
}

// FFmpeg's G.726 reconstructs a little differently from spandsp's, and at 40 kbit/s the two do not
// understand each other at all; the comparison covers the other three rates.
const int32_t FfmpegBitRates[] = {16000, 24000, 32000};

TEST(G726AudioCoderTest, FfmpegDecodesWhatWeEncode) {
    const std::vector<int16_t> samples = tone(1600);
    for (int32_t rate : FfmpegBitRates) {
        SCOPED_TRACE(rate);
        G726AudioEncoder encoder(rate);
        const std::vector<uint8_t> coded = encode(encoder, samples);
        // FFmpeg's "g726" reads the first code from the high bits, which is how the encoder packs;
        // the second argument is the code width.
        const std::vector<int16_t> decoded = avaudio::decode("g726", rate / 8000, coded);
        ASSERT_EQ(decoded.size(), samples.size());
        // Within the codec's own error: spandsp decoding the same codes.
        const std::vector<int16_t> own = decodeUnpacked(rate, unpackedCodes(rate, samples));
        // The limit grows with the codec's own error at that rate; the added 50 leaves room for
        // the two reconstructions to differ.
        EXPECT_LT(meanError(decoded, samples, 200), 2 * meanError(own, samples, 200) + 50);
    }
}

TEST(G726AudioCoderTest, WeDecodeWhatFfmpegEncodes) {
    const std::vector<int16_t> samples = tone(4096);
    for (int32_t rate : FfmpegBitRates) {
        SCOPED_TRACE(rate);
        // "g726le" packs the first code into the low bits, the order the decoder expects.
        const std::vector<uint8_t> coded = avaudio::encode("g726le", rate, samples);
        ASSERT_FALSE(coded.empty());
        G726AudioDecoder decoder(rate, 0);
        const std::vector<int16_t> ours = decode(decoder, coded);
        const std::vector<int16_t> theirs = avaudio::decode("g726le", rate / 8000, coded);
        ASSERT_EQ(ours.size(), theirs.size());
        // Valid only while the decoders return no more than the 4096 samples that went in.
        const std::vector<int16_t> original(samples.begin(), samples.begin() + ours.size());
        EXPECT_LT(meanError(ours, original, 200), 2 * meanError(theirs, original, 200) + 50);
    }
}

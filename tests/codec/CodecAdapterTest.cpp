/*
 * Checks how CodecAdapter turns the five four-character codes of a CodecInfo into decoders and
 * encoders, and how long it keeps them. The table tests call the create functions, whose results
 * belong to the caller, and compare class names. The other tests go through the functions that
 * keep a coder in a slot of the adapter, where the pointer stays the adapter's property. For the
 * life cycle, a probe adapter replaces the real video decoders with ones that log their creation,
 * init, close and deletion, so the tests can compare the exact order.
 */
#include "codec/CodecAdapter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "basekit/Exception.h"
#include "codec/ADPCMAudioDecoder.h"
#include "codec/ADPCMAudioEncoder.h"
#include "codec/CodecCodes.h"
#include "codec/FfmpegDecoder.h"
#include "codec/G726AudioDecoder.h"
#include "codec/G726AudioEncoder.h"
#include "codec/H264Decoder.h"
#include "codec/IAudioDecoder.h"
#include "codec/IAudioEncoder.h"
#include "codec/MJPEGDecoder.h"
#include "codec/PCMAQyxAudioDecoder.h"
#include "codec/PCMAQyxAudioEncoder.h"
#include "codec/PCMUQyxAudioDecoder.h"
#include "codec/PCMUQyxAudioEncoder.h"
#include "codec/dm816X/Dm816XVideoDecoder.h"
#include "codec/hi3511/Hi3511AudioEncoder.h"
#include "codec/hi3511/Hi3511VideoDecoder.h"
#include "codec/hi3531/Hi3531VideoDecoder.h"
#include "codec/hr320/Hr320AudioDecoder.h"
#include "codec/hr320/Hr320AudioEncoder.h"
#include "codec/hr320/Hr320VideoDecoder.h"

namespace {

CodecInfo codes(const char* vendor, const char* model, const char* codec, const char* subType = "",
                const char* variant = "") {
    // The codes are compared character by character, so case and trailing spaces count: the tables
    // expect "A5s " to find a decoder and "A5s" to find none.
    return CodecInfo(fourCC(vendor), fourCC(model), fourCC(codec), fourCC(subType), fourCC(variant));
}

// The class made for the codes, by name ("" for none; "FfmpegDecoder 89" with the codec byte).
template <class Coder> std::string kindOf(Coder* coder) {
    // Takes over the object, so each coder made for a table row is deleted as soon as its name is
    // known.
    std::unique_ptr<Coder> owned(coder);
    if (!owned) {
        return "";
    }
    // Asked first because this one class serves several codecs and its name alone would not tell
    // them apart; the tables expect 89 for h264 and 95 for h265.
    if (auto* plugin = dynamic_cast<FfmpegDecoder*>(owned.get())) {
        return "FfmpegDecoder " + std::to_string(plugin->codecByte());
    }
    // Dereferencing gives the class of the object itself and not that of the interface.
    // H264Decoder comes out as "11H264Decoder", and the loop below finds the two digits to cut
    // off. This works for classes outside any namespace; others have a different prefix.
    const std::string name = typeid(*owned).name();
    // Itanium names: the length, then the class name.
    size_t digits = 0;
    // The cast matters because isdigit is undefined for negative char values.
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
        ++digits;
    }
    return name.substr(digits);
}

// One line of a decision table: the codes that go in and the name kindOf must answer, "" where no
// coder may be made.
struct Row {
    CodecInfo info;
    const char* kind;
};

TEST(CodecAdapterTest, ChoosesTheVideoDecoderRowByRow) {
    // The numbers are the steps of the choice, and an earlier step wins. So mjpg is settled before
    // the vendor is looked at, and QRLN gets H264Decoder only for ONVF with h264, while its other
    // rows fall through to the general h264 and h265 steps.
    const Row rows[] = {
        {codes("HiSi", "3510", "mjpg"), "MJPEGDecoder"}, // 1: mjpg wins over everything
        {codes("VEMO", "I320", "mjpg"), "MJPEGDecoder"},
        {codes("ZZZZ", "", "mjpg"), "MJPEGDecoder"},
        {codes("QRLN", "ONVF", "h264"), "H264Decoder"},        // 2
        {codes("HiSi", "3510", "h264"), "Hi3511VideoDecoder"}, // 3
        {codes("HiSi", "3515", ""), "Hi3511VideoDecoder"},
        {codes("HiSi", "3520", "h265"), "Hi3511VideoDecoder"},
        {codes("HiSi", "3511", "h264"), "Dm816XVideoDecoder"}, // 4
        {codes("HiSi", "3531", "h264"), "Dm816XVideoDecoder"}, // 5
        {codes("HiSi", "353a", ""), "Dm816XVideoDecoder"},
        {codes("HiSi", "352d", "h264"), "Dm816XVideoDecoder"},
        {codes("HiSi", "3521", "h264"), "Dm816XVideoDecoder"},
        {codes("HiSi", "353d", "h264"), "FfmpegDecoder 89"},  // 6
        {codes("HiSi", "3517", "h265"), "FfmpegDecoder 95"},  // 7
        {codes("HiSi", "353d", "mpg4"), ""},                  // 8
        {codes("VEMO", "I320", "h264"), "Hr320VideoDecoder"}, // 9
        {codes("VEMO", "I320", "h265"), "Hr320VideoDecoder"},
        {codes("VEMO", "3510", "h264"), ""},                   // 10
        {codes("T.I.", "816x", "h264"), "Dm816XVideoDecoder"}, // 11
        {codes("T.I.", "3510", "h264"), ""},                   // 12
        {codes("AMBA", "A5s ", "h264"), "Hi3531VideoDecoder"}, // 13
        {codes("AMBA", "A5s", "h264"), ""},                    // 14: "A5s" lacks its space
        {codes("QRLN", "ONVF", "h265"), "FfmpegDecoder 95"},   // 15, 16: QRLN without row 2
        {codes("QRLN", "3510", "h264"), "FfmpegDecoder 89"},
        {codes("NVT.", "SMV ", "h264"), "FfmpegDecoder 89"},
        {codes("", "", "h265"), "FfmpegDecoder 95"},
        {codes("NVT.", "SMV ", "mpg4"), ""}, // 17
        {CodecInfo(), ""},
    };
    CodecAdapter adapter;
    for (const Row& row : rows) {
        // For the failure message, the first four bytes of the CodecInfo are printed as the
        // vendor.
        EXPECT_EQ(kindOf(adapter.createVideoDecoder(row.info)), row.kind)
            << "vendor " << std::string(reinterpret_cast<const char*>(&row.info), 4);
    }
}

TEST(CodecAdapterTest, ChoosesTheAudioEncoder) {
    // The maker's codes decide only for apcm; g711 goes by its sub type and g726 by its variant.
    // Both spellings of 16 kbit/s are accepted, but "32kb" makes no encoder, although the decoder
    // table below does accept it.
    const Row rows[] = {
        {codes("HiSi", "3510", "apcm"), "Hi3511AudioEncoder"},
        {codes("VEMO", "I320", "apcm"), "Hr320AudioEncoder"},
        {codes("T.I.", "816x", "apcm"), "ADPCMAudioEncoder"},
        {codes("HiSi", "3510", "g711", "pcmu"), "PCMUQyxAudioEncoder"},
        {codes("HiSi", "3510", "g711", "pcma"), "PCMAQyxAudioEncoder"},
        {codes("HiSi", "3510", "g711", "ima "), ""},
        {codes("HiSi", "3510", "g726", "", "16kb"), "G726AudioEncoder"},
        {codes("HiSi", "3510", "g726", "", "16Kb"), "G726AudioEncoder"},
        {codes("HiSi", "3510", "g726", "", "40Kb"), "G726AudioEncoder"},
        {codes("HiSi", "3510", "g726", "", "32kb"), ""},
        {codes("HiSi", "3510", "aac "), ""},
        {codes("HiSi", "3510", "pcm "), ""},
    };
    CodecAdapter adapter;
    for (const Row& row : rows) {
        EXPECT_EQ(kindOf(adapter.createAudioEncoder(row.info)), row.kind);
    }
}

TEST(CodecAdapterTest, ChoosesTheAudioDecoder) {
    // Not a mirror of the encoder table: HiSi with apcm is decoded by the general
    // ADPCMAudioDecoder but encoded by Hi3511AudioEncoder.
    const Row rows[] = {
        {codes("HiSi", "3510", "g726", "", "24Kb"), "G726AudioDecoder"},
        {codes("HiSi", "3510", "g726", "", "32kb"), "G726AudioDecoder"},
        {codes("T.I.", "816x", "g711", "pcmu"), "PCMUQyxAudioDecoder"},
        {codes("T.I.", "816x", "g711", "pcma"), "PCMAQyxAudioDecoder"},
        {codes("T.I.", "816x", "g711", ""), ""},
        {codes("VEMO", "I320", "apcm"), "Hr320AudioDecoder"},
        {codes("HiSi", "3510", "apcm"), "ADPCMAudioDecoder"},
        {codes("AMBA", "A5s ", "apcm"), "ADPCMAudioDecoder"},
        {codes("HiSi", "3510", "aac "), ""},
    };
    CodecAdapter adapter;
    for (const Row& row : rows) {
        EXPECT_EQ(kindOf(adapter.createAudioDecoder(row.info)), row.kind);
    }
}

// Bytes of PCM a decoder makes of a raw block.
int32_t decodedBytes(IAudioDecoder* decoder, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(4096);
    // Goes in as the room in the output buffer and comes back as the number of bytes written.
    int32_t outBytes = int32_t(out.size());
    EXPECT_TRUE(decoder->decodeAudio(block.data(), int32_t(block.size()), out.data(), outBytes));
    return outBytes;
}

TEST(CodecAdapterTest, GivesTheCodersTheirBitRateAndHeaderLength) {
    CodecAdapter adapter;
    // G.726: 3 bytes are 12 samples at 16 kbit/s, 8 at 24 kbit/s; "32kb" decodes at 16 kbit/s.
    const std::vector<uint8_t> three = {0x12, 0x34, 0x56};
    // Three bytes are 24 bits. At 2 bits a sample they hold 12 samples, at 3 bits 8, and each
    // sample becomes 2 bytes of PCM: 24 and 16.
    EXPECT_EQ(decodedBytes(adapter.audioDecoder(codes("T.I.", "816x", "g726", "", "16Kb")), three), 24);
    EXPECT_EQ(decodedBytes(adapter.audioDecoder(codes("T.I.", "816x", "g726", "", "24Kb")), three), 16);
    EXPECT_EQ(decodedBytes(adapter.audioDecoder(codes("T.I.", "816x", "g726", "", "32kb")), three), 24);
    // ADPCM: the HiSilicon framing has a 4-byte header before the state block.
    const std::vector<uint8_t> twelve(12, 0);
    // Each coded byte holds two 4-bit samples and so gives 4 bytes of PCM. Of the twelve bytes, 4
    // are left after header and state, giving 16; without the header 8 are left, giving 32.
    EXPECT_EQ(decodedBytes(adapter.audioDecoder(codes("HiSi", "3510", "apcm")), twelve), 4 * (12 - 4 - 4));
    EXPECT_EQ(decodedBytes(adapter.audioDecoder(codes("T.I.", "816x", "apcm")), twelve), 4 * (12 - 4));
    // The G.726 encoder at 40 kbit/s writes 5 bytes for 8 samples.
    const std::vector<uint8_t> pcm(16, 0);
    std::vector<uint8_t> coded(64);
    IAudioEncoder* encoder = adapter.audioEncoder(codes("HiSi", "3510", "g726", "", "40Kb"));
    ASSERT_NE(encoder, nullptr);
    // 16 bytes of PCM are 8 samples, and 8 samples of 5 bits are 40 bits, 5 bytes.
    EXPECT_EQ(encoder->encodeAudio(pcm.data(), int32_t(pcm.size()), coded.data(), int32_t(coded.size())), 5);
}

TEST(CodecAdapterTest, TurnsRecorderAudioKindsIntoCodes) {
    CodecInfo info;
    ASSERT_TRUE(CodecAdapter::codecInfoForAudioKind(CodecCodes::AudioKindVemo, info));
    EXPECT_EQ(info, codes("VEMO", "I320", "apcm"));
    ASSERT_TRUE(CodecAdapter::codecInfoForAudioKind(CodecCodes::AudioKindDvi4, info));
    EXPECT_EQ(info, codes("HiSi", "3510", "apcm"));
    ASSERT_TRUE(CodecAdapter::codecInfoForAudioKind(CodecCodes::AudioKindImad, info));
    EXPECT_EQ(info, codes("T.I.", "816x", "apcm"));
    // Linear PCM has no codes, so the function answers false, and audioDecoderFor below gives null
    // for the same kind.
    EXPECT_FALSE(CodecAdapter::codecInfoForAudioKind(CodecCodes::AudioKindLpcm, info));

    CodecAdapter adapter;
    // A null from dynamic_cast means either no coder or one of the wrong class; both fail the
    // check. The pointers belong to the adapter and are not deleted here.
    EXPECT_NE(dynamic_cast<Hr320AudioEncoder*>(adapter.audioEncoderFor(CodecCodes::AudioKindVemo)), nullptr);
    EXPECT_NE(dynamic_cast<ADPCMAudioDecoder*>(adapter.audioDecoderFor(CodecCodes::AudioKindDvi4)), nullptr);
    EXPECT_EQ(adapter.audioDecoderFor(CodecCodes::AudioKindLpcm), nullptr);
}

// A decoder that writes what happens to it into a log.
class ProbeDecoder : public IVideoDecoder {
public:
    // Holds a reference to the log and writes to it even from the destructor, so the log must
    // outlive the decoder; the tests declare it before the adapter.
    ProbeDecoder(std::vector<std::string>& log, int id, bool failInit)
        : _log(log), _id(id), _failInit(failInit) {}
    ~ProbeDecoder() override { _log.push_back("delete " + std::to_string(_id)); }
    void init() override {
        // Logged before the throw, so that a failed init leaves its trace too.
        _log.push_back("init " + std::to_string(_id));
        if (_failInit) {
            throw Exception("Exception", "probe", 1, "init", 0, "init failed", nullptr);
        }
    }
    void close() override { _log.push_back("close " + std::to_string(_id)); }
    bool decodeVideo(const MediaFrame&, bool, uint8_t* [3], uint8_t*, uint32_t) override { return false; }

private:
    std::vector<std::string>& _log;
    int _id;
    bool _failInit;
};

// An adapter whose video decoders are probes; codes with codec "none" make none.
class ProbeAdapter : public CodecAdapter {
public:
    explicit ProbeAdapter(std::vector<std::string>& log) : _log(log) {}
    // The inherited videoDecoder() calls this override whenever its slot needs filling, which is
    // how the probes get under the real keeping logic.
    IVideoDecoder* createVideoDecoder(const CodecInfo& info) override {
        // Counts attempts, including those that give null, so "create 2" means a second try and
        // not a second decoder.
        ++_made;
        _log.push_back("create " + std::to_string(_made));
        if (info.codec() == fourCC("none")) {
            return nullptr;
        }
        // The codec "fail" makes a probe whose init throws. The probe is given the log itself, so
        // it can still write when the base class deletes it after this class's members are gone.
        return new ProbeDecoder(_log, _made, info.codec() == fourCC("fail"));
    }

private:
    std::vector<std::string>& _log;
    int _made = 0;
};

TEST(CodecAdapterTest, KeepsADecoderUntilTheCodesChange) {
    std::vector<std::string> log;
    {
        // The inner block ends the adapter's life before the last check, which expects it to close
        // its decoder before deleting it.
        ProbeAdapter adapter(log);
        IVideoDecoder* first = adapter.videoDecoder(codes("HiSi", "3511", "h264"));
        // The same codes give the same object, with no second create or init in the log.
        EXPECT_EQ(adapter.videoDecoder(codes("HiSi", "3511", "h264")), first);
        EXPECT_EQ(log, (std::vector<std::string>{"create 1", "init 1"}));
        log.clear();
        // Only the variant word differs: close, delete, create, init.
        IVideoDecoder* second = adapter.videoDecoder(codes("HiSi", "3511", "h264", "", "1.00"));
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"close 1", "delete 1", "create 2", "init 2"}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close 2", "delete 2"}));
}

TEST(CodecAdapterTest, TriesAnEmptySlotAgainOnEveryCall) {
    std::vector<std::string> log;
    ProbeAdapter adapter(log);
    EXPECT_EQ(adapter.videoDecoder(codes("", "", "none")), nullptr);
    EXPECT_EQ(adapter.videoDecoder(codes("", "", "none")), nullptr);
    // A null result is not remembered, so the same codes lead to a new attempt each time.
    EXPECT_EQ(log, (std::vector<std::string>{"create 1", "create 2"}));

    CodecAdapter real;
    EXPECT_EQ(real.videoDecoder(CodecInfo()), nullptr);
    EXPECT_EQ(real.audioEncoder(CodecInfo()), nullptr);
    EXPECT_EQ(real.audioDecoder(CodecInfo()), nullptr);
}

TEST(CodecAdapterTest, ADecoderWhoseInitFailedStaysAndIsNotInitedAgain) {
    std::vector<std::string> log;
    ProbeAdapter adapter(log);
    // The decoder is already in its slot when init throws. The caller sees the exception once; the
    // next call with the same codes returns that decoder without another init.
    EXPECT_THROW(adapter.videoDecoder(codes("HiSi", "3511", "fail")), Exception);
    EXPECT_NE(adapter.videoDecoder(codes("HiSi", "3511", "fail")), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"create 1", "init 1"}));
}

} // namespace

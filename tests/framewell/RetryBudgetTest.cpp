// The decoder's retry budget, counted on the codec's own submissions.
#include "CDecoder.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> submissions{0};
decltype(&::avcodec_send_packet) realSend = nullptr;

int countingSend(AVCodecContext* context, const AVPacket* packet) {
    ++submissions;
    return realSend(context, packet);
}

// The bytes of an H.264 access unit before its first slice: parameter sets and SEI, no picture.
Bytes withoutSlices(const Bytes& accessUnit) {
    for (std::size_t i = 0; i + 3 < accessUnit.size(); ++i)
        if (accessUnit[i] == 0 && accessUnit[i + 1] == 0 && accessUnit[i + 2] == 1) {
            int type = accessUnit[i + 3] & 0x1F;
            if (type == 1 || type == 5)
                return Bytes(accessUnit.begin(),
                             accessUnit.begin() + long(i > 0 && accessUnit[i - 1] == 0 ? i - 1 : i));
        }
    return accessUnit;
}

class RetryBudgetTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        api.load(nullptr);
        ASSERT_TRUE(api.canDecode());
        realSend = api.avcodec_send_packet;
        api.avcodec_send_packet = countingSend;
        stream = makeStream(dir, Codec::H264, 64, 48, 2);
    }

    int decodeCounting(CDecoder& decoder, const Bytes& packet) {
        Bytes picture(64 * 48 * 3 / 2);
        int width = 64, height = 48;
        submissions = 0;
        return decoder.decode(picture.data(), int(picture.size()), packet.data(), int(packet.size()), &width,
                              &height, 5, 0, nullptr, nullptr);
    }

    TempDir dir;
    FfmpegApi api;
    PlugSettings settings;
    TestStream stream;
};

TEST_P(RetryBudgetTest, APacketWithoutAPictureIsSubmittedOnePlusMaxOfOneAndTheThreadCountTimes) {
    auto [threadCount, expectedSubmissions] = GetParam();
    settings.threadCount = threadCount;
    CDecoder decoder(api, settings, 'Y');
    EXPECT_EQ(decodeCounting(decoder, withoutSlices(stream.packets[0])), 7);
    EXPECT_EQ(submissions, expectedSubmissions);

    // A packet with a picture is submitted once (thread count 0 is FFmpeg's automatic frame
    // threading, which holds pictures back).
    if (threadCount > 0) {
        EXPECT_EQ(decodeCounting(decoder, stream.packets[0]), 0);
        EXPECT_EQ(submissions, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, RetryBudgetTest,
                         ::testing::Values(std::pair{0, 2}, std::pair{1, 2}, std::pair{4, 5}));

} // namespace

/*
 * Checks how camera records are read from recorder bodies and written back with their type in
 * front. Bodies come from the recorder helper or are built by hand, and the cases differ mostly in
 * length: optional groups left out, more cameras than are kept, or data that ends too soon. Parts
 * a recorder may omit read as -1 or empty text, while a body cut inside a part raises
 * BufferException.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordBytes.h"
#include "basekit/BufferException.h"
#include "protocol/CameraInfo.h"
#include "support/recorder/LiveRecorder.h"

TEST(CameraInfoTest, WithoutTheLastThreeGroupsPtzValuesAndModelsAreUnknown) {
    ReceivedBody body(liverecorder::cameraInfo(4, false));
    CameraInfo info;
    // 1 + 128 + 16 + 16 = 161 bytes: the count, the 32-byte titles and two groups of four bytes
    // per camera.
    EXPECT_EQ(1 + 4 * 32 + 4 * 4 + 4 * 4, body.read(info));
    ASSERT_EQ(4, info.count());
    for (int32_t camera = 0; camera < 4; ++camera) {
        EXPECT_STREQ(("CAM " + std::to_string(camera)).c_str(), info.title(camera));
        EXPECT_EQ(CAMERA_ACTIVE, info.status(camera));
        EXPECT_EQ(camera % 2 == 0, info.ptzAvailable(camera));
        EXPECT_EQ(camera % 2 == 1, info.voiceAvailable(camera));
        EXPECT_EQ(camera, info.further(camera)[0]);
        EXPECT_EQ(-1, info.ptzValue(camera));
        EXPECT_EQ(-1, info.ptzModel(camera));
        EXPECT_STREQ("", info.ptzText(camera));
    }
}

TEST(CameraInfoTest, FullRecordIsWrittenBackByteForByte) {
    const WireBytes sent = liverecorder::cameraInfo(16, true);
    ReceivedBody body(sent);
    CameraInfo info;
    EXPECT_EQ(static_cast<int32_t>(sent.size()), body.read(info));
    EXPECT_EQ(115, info.ptzValue(15));
    EXPECT_EQ(7, info.ptzModel(15));
    EXPECT_STREQ("PTZ 15", info.ptzText(15));
    // The body that was read has no type byte, but a written record starts with one, so typed()
    // adds it before the comparison.
    EXPECT_EQ(typed(CAMERA_INFO, sent), written(info));
}

TEST(CameraInfoTest, CamerasBeyondSixteenAreReadAndDropped) {
    // The fields lie in groups, one entry per camera sent. The reader must pass over cameras 16 to
    // 19 in each group, or the next group would start at the wrong byte and camera 15 would get
    // wrong PTZ values.
    const WireBytes sent = liverecorder::cameraInfo(20, true);
    ReceivedBody body(sent);
    CameraInfo info;
    EXPECT_EQ(static_cast<int32_t>(sent.size()), body.read(info));
    ASSERT_EQ(16, info.count());
    EXPECT_STREQ("CAM 15", info.title(15));
    EXPECT_EQ(115, info.ptzValue(15));
    EXPECT_STREQ("PTZ 15", info.ptzText(15));
}

TEST(CameraInfoTest, TitleOf32CharactersIsKeptTerminated) {
    // 32 characters fill the whole wire field and leave no terminator in it, so the record has to
    // supply its own.
    const std::string title(32, 'T');
    ReceivedBody body(WireBytes().u8(3).field(title, 32));
    CameraTitleInfo info;
    EXPECT_EQ(33, body.read(info));
    EXPECT_EQ(3, info.camera());
    EXPECT_EQ(title, info.title());
}

TEST(CameraInfoTest, CountsThatRunPastTheBodyAreRefused) {
    WireBytes truncated = liverecorder::cameraInfo(4, false);
    WireBytes claimed;
    // The count is changed from 4 to 9 over data for four cameras. Nine titles need 288 bytes and
    // only 160 follow, so the read runs out inside the titles.
    claimed.u8(9).bytes(std::vector<uint8_t>(truncated.get().begin() + 1, truncated.get().end()));
    ReceivedBody body(claimed);
    CameraInfo info;
    EXPECT_THROW(body.read(info), BufferException);
    // Even after the throw, the reader must not have moved past the end of the body.
    EXPECT_LE(body.reader().position(), body.reader().limit());
}

TEST(CameraInfoTest, PtzAvailabilityTakesWhatTheRecorderSent) {
    struct Case {
        WireBytes body;
        int32_t value;
        int32_t model;
        const char* text;
    };
    // The bodies are 2, 6 and 42 bytes long, each ending where a field ends, which is accepted.
    const Case cases[] = {
        {WireBytes().u8(2).boolean(true), -1, -1, ""},
        {WireBytes().u8(2).boolean(true).u32(9), 9, -1, ""},
        {WireBytes().u8(2).boolean(true).u32(9).u32(3).field("Dome", 32), 9, 3, "Dome"},
    };
    for (const Case& c : cases) {
        ReceivedBody body(c.body);
        CameraPtzAvailableInfo info;
        EXPECT_EQ(static_cast<int32_t>(c.body.size()), body.read(info));
        EXPECT_EQ(2, info.camera());
        EXPECT_TRUE(info.available());
        EXPECT_EQ(c.value, info.ptzValue());
        EXPECT_EQ(c.model, info.ptzModel());
        EXPECT_STREQ(c.text, info.ptzText());
        // Written records have one fixed size, 43 bytes, even when the value, model or text never
        // arrived.
        EXPECT_EQ(1u + 2 + 8 + 32, written(info).size());
    }
    CameraPtzAvailableInfo fresh;
    EXPECT_EQ(-1, fresh.ptzValue());
    EXPECT_EQ(-1, fresh.ptzModel());
    // Here the text has begun but has 2 of its 32 bytes, so the body is refused, not treated as
    // having no text.
    ReceivedBody cut(WireBytes().u8(2).boolean(true).u32(9).u32(3).field("Do", 2));
    CameraPtzAvailableInfo refused;
    EXPECT_THROW(cut.read(refused), BufferException);
}

TEST(CameraInfoTest, SmallRecordsRoundTrip) {
    const WireBytes status = WireBytes().u8(5).u8(3);
    const WireBytes covert = WireBytes().u8(5).u8(0x7F);
    const WireBytes audio = WireBytes().u8(1).boolean(true);
    const WireBytes color = WireBytes().u8(6).u8(10).u8(20).u8(30).u8(40);
    CameraStatusInfo statusInfo;
    CameraCovertInfo covertInfo;
    CameraAudioAvailableInfo audioInfo;
    CameraColorInfo colorInfo;
    ReceivedBody(status).read(statusInfo);
    ReceivedBody(covert).read(covertInfo);
    ReceivedBody(audio).read(audioInfo);
    ReceivedBody(color).read(colorInfo);
    EXPECT_EQ(CAMERA_VIDEO_LOSS, statusInfo.status());
    EXPECT_EQ(0x7F, covertInfo.covert()); // kept as received
    EXPECT_TRUE(audioInfo.voiceAvailable());
    EXPECT_EQ(40, colorInfo.colors()[3]);
    EXPECT_EQ(typed(CAMERA_STATUS_INFO, status), written(statusInfo));
    EXPECT_EQ(typed(CAMERA_COVERT_INFO, covert), written(covertInfo));
    EXPECT_EQ(typed(CAMERA_AUDIO_AVAILABLE_INFO, audio), written(audioInfo));
    EXPECT_EQ(typed(CAMERA_COLOR_INFO, color), written(colorInfo));
}

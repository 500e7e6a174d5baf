// Talking to a recorder through the hosted control: a tone from the test's microphone reaches the
// simulated recorder as G.711 that FFmpeg decodes back to the tone; the ways a talk ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "HostedControl.h"
#include "TestMicrophone.h"
#include "support/audio/LoopbackAudio.h"
#include "support/media/AvAudioCodec.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"

using platform::com::Variant;

namespace {

constexpr DISPID kCamera = 0x6;
constexpr DISPID kAudioVolume = 0x10;
constexpr DISPID kVoiceTransmission = 0x12;
constexpr DISPID kLiveDisconnected = 0x11;
constexpr DISPID kVoiceReady = 0x19;
constexpr DISPID kVoiceStopped = 0x1A;
constexpr uint16_t kVoicePacket = 0x10C;

using testmicrophone::tone;

// Speaks into the microphone at about the pace of a real one, 40 ms at a time.
void speak(const std::vector<int16_t>& samples) {
    // 320 samples in 40 ms is 8000 samples a second. 4000 samples go as twelve full steps and a
    // last one of 160.
    constexpr size_t kStep = 320;
    for (size_t offset = 0; offset < samples.size(); offset += kStep) {
        const size_t end = std::min(samples.size(), offset + kStep);
        testmicrophone::speak(std::vector<int16_t>(samples.begin() + static_cast<long>(offset),
                                                   samples.begin() + static_cast<long>(end)));
        // The predicate is never true, so this pumps for the whole 40 ms; a plain sleep would
        // leave the window thread's messages waiting.
        HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(40));
    }
}

// The recorder's voice commands of a type (1 initiation, 2 finish, 3 data).
size_t voiceCommands(RecorderConnection& connection, uint8_t type) {
    size_t count = 0;
    for (const ReceivedPacket& packet : connection.received()) {
        // The comparison adds 1 or 0. The check for an empty body has to come before body[0] is
        // read.
        count += packet.type == kVoicePacket && !packet.body.empty() && packet.body[0] == type;
    }
    return count;
}

// Each call makes a separate Voice, so a test can keep the pointer and change how its own recorder
// behaves without touching another's.
std::shared_ptr<liverecorder::Voice> mulawVoice() {
    return std::make_shared<liverecorder::Voice>(liverecorder::mulawVoice());
}

// Resets the test microphone around each test. Its state lives outside the fixture, so a test that
// removes the device or leaves samples behind would otherwise change the next one; hence the same
// reset before and after.
class ControlVoice : public testing::Test {
protected:
    void SetUp() override {
        testmicrophone::forget();
        testmicrophone::setPresent(true);
    }
    void TearDown() override {
        testmicrophone::forget();
        testmicrophone::setPresent(true);
    }

    // Starts a talk and waits for it to be ready. readyCount is the total of ready events since
    // the control was made, so a second talk on the same control passes 2. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void talk(HostedControl& control, size_t readyCount) {
        control.put(kVoiceTransmission, Variant::boolean(true));
        ASSERT_TRUE(control.waitFor(kVoiceReady, readyCount));
        EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_TRUE);
    }

    // The reason given by the latest stop event, or -1 when none has fired, which is none of the
    // codes the tests expect.
    int64_t lastStop(HostedControl& control) {
        const auto args = control.last(kVoiceStopped);
        return args.empty() ? -1 : args[0].number;
    }
};

} // namespace

TEST_F(ControlVoice, TheToneReachesTheSelectedTilesRecorder) {
    RecorderSimulator first;
    RecorderSimulator second;
    first.setPacketHandler(liverecorder::handler(mulawVoice()));
    second.setPacketHandler(liverecorder::handler(mulawVoice()));
    HostedControl control({kVoiceReady, kVoiceStopped});
    // Tiles 0 and 1 share the first recorder's port and tile 2 has the second's, so the selections
    // below move first within one recorder and then to another.
    ASSERT_TRUE(control.connectLive({{0, first.port(), 0}, {1, first.port(), 1}, {2, second.port(), 0}}));
    RecorderConnection& recorder = *first.connection(0);

    // Asked twice, initiated once.
    control.put(kVoiceTransmission, Variant::boolean(true));
    control.put(kVoiceTransmission, Variant::boolean(true));
    ASSERT_TRUE(control.waitFor(kVoiceReady));
    EXPECT_EQ(voiceCommands(recorder, 1), 1u);
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_TRUE);

    speak(tone(4000));
    // G.711 takes one byte a sample, so 4000 spoken samples can give 4000 bytes. The wait asks for
    // 3200 of them, four fifths, and does not depend on the tail having been sent.
    ASSERT_TRUE(HostedControl::pumpUntil([&] { return liverecorder::voiceBytes(recorder).size() >= 3200; }));
    const std::vector<int16_t> heard = avaudio::decode("pcm_mulaw", 0, liverecorder::voiceBytes(recorder));
    // Generated afresh at the length that was heard and compared index by index, so a lost or
    // repeated sample would shift the tone and fail. The margin of 300 leaves room for the
    // rounding of u-law.
    const std::vector<int16_t> spoken = tone(heard.size());
    ASSERT_GE(heard.size(), 3200u);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], spoken[i], 300) << i;

    // Another tile of the same recorder keeps the talk.
    control.put(kCamera, Variant::i2(1));
    // Counted after the tile was changed, so the 1280 further bytes asked for can't be met by
    // voice that had already arrived.
    const size_t before = liverecorder::voiceBytes(recorder).size();
    speak(tone(1600, 4000));
    EXPECT_TRUE(HostedControl::pumpUntil([&] { return liverecorder::voiceBytes(recorder).size() >= before + 1280; }));
    EXPECT_TRUE(control.fired(kVoiceStopped).empty());

    // A tile of another recorder ends it, as the property does.
    control.put(kCamera, Variant::i2(2));
    // Read without waiting: the stop event must have fired by the time put() returns. The finish
    // command travels over the socket, so that is waited for further down.
    EXPECT_EQ(lastStop(control), 5);
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_FALSE);
    EXPECT_TRUE(HostedControl::pumpUntil([&] { return voiceCommands(recorder, 2) == 1; }));
    // The talk ends and does not move along: the newly selected tile's recorder has got no
    // initiation.
    EXPECT_EQ(voiceCommands(*second.connection(0), 1), 0u);
}

// The three talks run on one control and one connection, so the counts of ready and stopped events
// add up: each section expects one more than the section before it.
TEST_F(ControlVoice, TheWaysATalkEnds) {
    RecorderSimulator simulator;
    simulator.setPacketHandler(liverecorder::handler(mulawVoice()));
    HostedControl control({kVoiceReady, kVoiceStopped, kLiveDisconnected});
    ASSERT_TRUE(control.connectLive({{0, simulator.port(), 0}}));
    RecorderConnection& recorder = *simulator.connection(0);

    // By the property.
    talk(control, 1);
    control.put(kVoiceTransmission, Variant::boolean(false));
    EXPECT_EQ(lastStop(control), 5);
    EXPECT_TRUE(HostedControl::pumpUntil([&] { return voiceCommands(recorder, 2) == 1; }));
    // The recorder's answer to the finish finds no talk.
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(control.fired(kVoiceStopped).size(), 1u);

    // By the recorder: its code 21 is a stop by playback.
    talk(control, 2);
    liverecorder::sendVoiceStopped(recorder, 21);
    ASSERT_TRUE(control.waitFor(kVoiceStopped, 2));
    // The recorder's code is translated before it reaches the host: 21 arrives as 6.
    EXPECT_EQ(lastStop(control), 6);
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_FALSE);

    // By the session's end.
    talk(control, 3);
    // Comes last because the connection is gone afterwards. The control has to end the talk by
    // itself and give a reason of its own, 8, as no voice command from the recorder announces it.
    recorder.close();
    ASSERT_TRUE(control.waitFor(kVoiceStopped, 3));
    EXPECT_EQ(lastStop(control), 8);
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_FALSE);
}

TEST_F(ControlVoice, AnswersThatComeTooLateOrRefuse) {
    auto voice = mulawVoice();
    // Keeps the simulated recorder from answering the initiation, so the test decides when a ready
    // or a refusal is sent.
    voice->answer = false;
    RecorderSimulator simulator;
    simulator.setPacketHandler(liverecorder::handler(voice));
    HostedControl control({kVoiceReady, kVoiceStopped});
    ASSERT_TRUE(control.connectLive({{0, simulator.port(), 0}}));
    RecorderConnection& recorder = *simulator.connection(0);

    // The ready comes after the host gave up: nothing starts.
    control.put(kVoiceTransmission, Variant::boolean(true));
    // Waits until the recorder has the initiation, so that the host gives up between the request
    // and its answer, which is the case under test.
    ASSERT_TRUE(HostedControl::pumpUntil([&] { return voiceCommands(recorder, 1) == 1; }));
    control.put(kVoiceTransmission, Variant::boolean(false));
    // Giving up fires a stop with code 5 although no ready event came before it.
    EXPECT_EQ(lastStop(control), 5);
    liverecorder::sendVoiceReady(recorder, *voice);
    // An event that must not come can only be given time: 300 ms of pumping lets the late ready
    // arrive and be handled.
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(control.fired(kVoiceReady).empty());
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_FALSE);

    // The recorder refuses: its code 4, not available.
    control.put(kVoiceTransmission, Variant::boolean(true));
    // The recorder's list still holds the initiation of the first attempt, so the second attempt
    // brings the count to 2. The stop events below are counted in the same way.
    ASSERT_TRUE(HostedControl::pumpUntil([&] { return voiceCommands(recorder, 1) == 2; }));
    liverecorder::sendVoiceStopped(recorder, 4);
    ASSERT_TRUE(control.waitFor(kVoiceStopped, 2));
    EXPECT_EQ(lastStop(control), 4);
}

// The recorder's handler does answer here, so the failure lies on the control's side: the host
// gets stop code 100 in place of a ready event, and the recorder, which had accepted the talk,
// still has to be sent a finish.
TEST_F(ControlVoice, WithoutACaptureDeviceTheRecorderIsToldToFinish) {
    testmicrophone::setPresent(false);
    RecorderSimulator simulator;
    simulator.setPacketHandler(liverecorder::handler(mulawVoice()));
    HostedControl control({kVoiceReady, kVoiceStopped});
    ASSERT_TRUE(control.connectLive({{0, simulator.port(), 0}}));
    RecorderConnection& recorder = *simulator.connection(0);

    control.put(kVoiceTransmission, Variant::boolean(true));
    ASSERT_TRUE(control.waitFor(kVoiceStopped));
    EXPECT_EQ(lastStop(control), 100);
    EXPECT_TRUE(control.fired(kVoiceReady).empty());
    EXPECT_TRUE(HostedControl::pumpUntil([&] { return voiceCommands(recorder, 2) == 1; }));
    EXPECT_EQ(control.get(kVoiceTransmission).boolVal, VARIANT_FALSE);
}

// Two-way audio: while the operator talks, the recorder's sound of the selected tile's camera plays
// (here on an OpenAL Soft loopback device, mixed as far as the test renders).
TEST_F(ControlVoice, TheRecordersSoundPlaysWhileTalking) {
    // Declared before the control, so it is destroyed after it. The control's second argument
    // fills it in during construction, which the isOpen() check right after relies on.
    std::unique_ptr<LoopbackAudio> speaker;
    RecorderSimulator simulator;
    simulator.setPacketHandler(liverecorder::handler(mulawVoice()));
    HostedControl control({kVoiceReady, kVoiceStopped}, [&] { speaker = std::make_unique<LoopbackAudio>(); });
    ASSERT_TRUE(speaker->isOpen());
    control.put(kAudioVolume, Variant::i2(50));
    ASSERT_TRUE(control.connectLive({{0, simulator.port(), 0}}));
    RecorderConnection& recorder = *simulator.connection(0);
    control.put(kVoiceTransmission, Variant::boolean(true));
    ASSERT_TRUE(control.waitFor(kVoiceReady));

    // Half a second of the recorder's tone as G.711 u-law, 20 ms a frame.
    const std::vector<uint8_t> coded = avaudio::encode("pcm_mulaw", 0, tone(4000));
    for (size_t offset = 0, n = 0; offset + 160 <= coded.size(); offset += 160, ++n) {
        liverecorder::Media media;
        media.type = liverecorder::kAudio;
        media.mediaId = n + 1;
        media.width = 8000;
        media.height = 0;
        media.timeStamp = n * 20;
        media.payload.assign(coded.begin() + static_cast<long>(offset), coded.begin() + static_cast<long>(offset + 160));
        // 28 bytes in all: four 16-bit numbers, four codes of four characters and four zero bytes.
        // The last two codes name the format the payload was encoded in.
        media.extension = WireBytes().u16(0).u16(1).u16(2).u16(20).bytes("Dizv", 4).bytes("0000", 4).bytes("g711", 4)
                              .bytes("pcmu", 4).zeros(4).get();
        liverecorder::sendMedia(recorder, media);
    }
    speak(tone(1600));
    int16_t loudest = 0;
    ASSERT_TRUE(HostedControl::pumpUntil([&] {
        // The loopback device mixes only when asked, so each pass pulls another 800 and keeps the
        // loudest sample so far. The passes go on until the tone turns up, so the test needs no
        // fixed delay.
        for (int16_t sample : speaker->render(800)) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(sample)));
        return loudest > 4000;
    })) << loudest;
    // The other direction has to work at the same time: the operator's voice still reaches the
    // recorder while its sound plays.
    EXPECT_TRUE(HostedControl::pumpUntil([&] { return liverecorder::voiceBytes(recorder).size() >= 1280; }));
    EXPECT_TRUE(control.fired(kVoiceStopped).empty());
}

namespace {

// The lengths of the VoiceData records the recorder got, in order.
std::vector<size_t> voiceDataLengths(RecorderConnection& connection) {
    std::vector<size_t> lengths;
    for (const ReceivedPacket& packet : connection.received()) {
        // A data command has its type in the first byte and its length in the next two, high byte
        // first: 0xC3 0x50 is 50000. The size check covers all three bytes.
        if (packet.type == kVoicePacket && packet.body.size() >= 3 && packet.body[0] == 3) {
            lengths.push_back(static_cast<size_t>(packet.body[1]) << 8 | packet.body[2]);
        }
    }
    return lengths;
}

} // namespace

// Voice of 40000-byte blocks: a run of two blocks does not fit the 50000-byte buffer and goes in pieces
// that do (coded in pieces of at most 50000 bytes); a recorder of vendor "NVT." takes it block by block,
// coded or not.
TEST_F(ControlVoice, LongRunsGoInPiecesThatFit) {
    // Two blocks are 80000 bytes of PCM. With "Dizv" they split at the buffer's size, 50000 and
    // 30000; with "NVT." at the block's, 40000 each. G.711 halves 16-bit samples, so the same cuts
    // give 25000 and 15000, or 20000 twice.
    const struct {
        const char* vendor;
        const char* codec;
        const char* subType;
        std::vector<size_t> lengths;
    } cases[] = {
        {"Dizv", "pcm ", "\0\0\0", {50000, 30000}},
        {"NVT.", "pcm ", "\0\0\0", {40000, 40000}},
        {"NVT.", "g711", "pcmu", {20000, 20000}},
        {"Dizv", "g711", "pcmu", {25000, 15000}},
    };
    for (const auto& c : cases) {
        // SetUp() runs once for the whole test, not for each case, so samples left over from one
        // recorder are dropped here before the next.
        testmicrophone::forget();
        auto voice = std::make_shared<liverecorder::Voice>();
        voice->frameSize = 40000;
        // The codes are exactly four bytes and are copied without a terminator. The "\0\0\0"
        // literal supplies four zero bytes because its own terminator is the fourth.
        std::memcpy(voice->codes[0], c.vendor, 4);
        std::memcpy(voice->codes[2], c.codec, 4);
        std::memcpy(voice->codes[3], c.subType, 4);
        RecorderSimulator simulator;
        simulator.setPacketHandler(liverecorder::handler(voice));
        HostedControl control({kVoiceReady, kVoiceStopped});
        ASSERT_TRUE(control.connectLive({{0, simulator.port(), 0}}));
        RecorderConnection& recorder = *simulator.connection(0);
        talk(control, 1);

        const std::vector<int16_t> spoken = tone(40000);
        // 40000 samples are 80000 bytes, two blocks of frameSize. They are spoken in one go so
        // that both are there to be taken as one run.
        testmicrophone::speak(spoken);
        const size_t total = c.lengths[0] + c.lengths[1];
        ASSERT_TRUE(HostedControl::pumpUntil([&] { return liverecorder::voiceBytes(recorder).size() >= total; }))
            << c.vendor;
        // Compares the whole list, so an additional, missing or reordered record fails even if the
        // total number of bytes is right.
        EXPECT_EQ(voiceDataLengths(recorder), c.lengths) << c.vendor << c.codec;
        const std::vector<uint8_t> heard = liverecorder::voiceBytes(recorder);
        if (std::string(c.codec) == "pcm ") {
            // PCM must arrive unchanged, byte for byte; only the coded cases get a margin.
            EXPECT_EQ(std::memcmp(heard.data(), spoken.data(), total), 0) << c.vendor;
        } else {
            const std::vector<int16_t> decoded = avaudio::decode("pcm_mulaw", 0, heard);
            ASSERT_EQ(decoded.size(), spoken.size());
            for (size_t i = 0; i < decoded.size(); ++i) ASSERT_NEAR(decoded[i], spoken[i], 300) << i;
        }
    }
}

// PTZ moves, presets and alarm outputs from the hosted control to the simulated recorder, byte by byte,
// and the recorder's answers in the control's site status.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostedControl.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SendBody.h"

using platform::com::Variant;

namespace {

// Calls the control's PTZ, preset and alarm methods by dispatch ID and compares the packet bodies
// that reach the simulated recorder with expected bytes. The fixture connects two tiles to one
// recorder, and the tests watch a single connection for the packets of both. Sending is
// asynchronous, so a test counts the packets of a type, makes the call, then waits for the count
// to grow. Where nothing may be sent, it pumps messages for a fixed time and expects the count
// unchanged. The preset and alarm reset tests also need data from the recorder to reach the
// control before their final checks.
constexpr DISPID kSendPtzCommand = 0x128;
constexpr DISPID kSendPtzPresetCommand = 0x129;
constexpr DISPID kSendAlarmCommand = 0x12A;
constexpr DISPID kSendAlarmResetCommand = 0x12B;
constexpr DISPID kGetLivePtzPresetLabels = 0x12D;
constexpr uint16_t kPtzPacket = 0x104;
constexpr uint16_t kAlarmPacket = 0x107;

// A packet body without the zero bytes that pad it to whole 32-bit words.
std::vector<uint8_t> record(std::vector<uint8_t> body, size_t length) {
    // Only an excess of 0 to 3 zero bytes is cut: a 5-byte PTZ record that arrives as 8 bytes
    // becomes 5 again. Any other body stays as it is, so the caller's comparison shows the
    // difference. The size test comes first because it keeps begin() + length inside the body.
    if (body.size() >= length && body.size() < length + 4 &&
        std::all_of(body.begin() + static_cast<long>(length), body.end(), [](uint8_t b) { return b == 0; })) {
        body.resize(length);
    }
    return body;
}

// A later match overwrites an earlier one, so the newest body remains; it is empty if no packet
// has the type.
std::vector<uint8_t> lastBody(RecorderConnection& connection, uint16_t type) {
    std::vector<uint8_t> body;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == type) body = packet.body;
    }
    return body;
}

std::vector<uint8_t> withName(std::vector<uint8_t> bytes, const std::string& name, size_t size) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    // The name must not be longer than size: the subtraction is unsigned and would wrap to a huge
    // count. An empty name gives size zero bytes.
    bytes.insert(bytes.end(), size - name.size(), 0);
    return bytes;
}

class ControlCommands : public testing::Test {
protected:
    void SetUp() override {
        // Set before the control connects, so that the handler is there for the connection's first
        // packets.
        _recorder.setPacketHandler(liverecorder::handler());
        // Tile 0 shows the recorder's camera 2, tile 1 its camera 5; tile 2 has no site.
        ASSERT_TRUE(_control.connectLive({{0, _recorder.port(), 2}, {1, _recorder.port(), 5}}));
        _connection = _recorder.connection(0);
        ASSERT_NE(_connection, nullptr);
    }

    // Calls the method and answers the body of the packet of the type it sent.
    std::vector<uint8_t> sent(DISPID method, const std::vector<Variant>& args, uint16_t type) {
        // Counted before the call; counted afterwards, a packet that had already arrived would be
        // missed and the wait would be for one more.
        const size_t before = _connection->receivedCount(type);
        _control.call(method, args);
        // A timeout gives an empty body, which matches no case in the table.
        if (!_connection->waitForPackets(type, before + 1)) return {};
        return lastBody(*_connection, type);
    }

    // Declared before the control, so it is destroyed after it and outlives the control's
    // connections.
    RecorderSimulator _recorder;
    HostedControl _control{{}};
    RecorderConnection* _connection = nullptr;
};

} // namespace

TEST_F(ControlCommands, MethodArgumentsToBytes) {
    const std::string korean = "\xED\x95\x9C";  // one character, three bytes
    std::string sixKorean;
    // Gives 18 bytes. A cut at 16 would split the sixth character, so the case below expects 15
    // bytes and one zero.
    for (int i = 0; i < 6; ++i) sixKorean += korean;
    const struct {
        const char* name;
        DISPID method;
        // The first argument is the tile. PTZ and preset bodies carry its camera as their second
        // byte, 2 for tile 0 and 5 for tile 1; alarm bodies carry the output number there instead.
        // Preset 0x105 goes out as its low byte, 5.
        std::vector<Variant> args;
        uint16_t type;
        std::vector<uint8_t> body;
    } cases[] = {
        {"left, one step", kSendPtzCommand, {Variant::i2(0), Variant::i4(0), Variant::i4(0)}, kPtzPacket, {1, 2, 3, 0, 0}},
        {"right, continuous", kSendPtzCommand, {Variant::i2(1), Variant::i4(1), Variant::i4(1)}, kPtzPacket, {1, 5, 4, 1, 0}},
        {"up, stop", kSendPtzCommand, {Variant::i2(0), Variant::i4(2), Variant::i4(2)}, kPtzPacket, {1, 2, 1, 2, 0}},
        {"zoom in, another argument stops", kSendPtzCommand, {Variant::i2(0), Variant::i4(8), Variant::i4(9)}, kPtzPacket, {1, 2, 8, 2, 0}},
        {"menu on", kSendPtzCommand, {Variant::i2(0), Variant::i4(24), Variant::i4(0)}, kPtzPacket, {1, 2, 23, 0, 0}},
        {"command 25", kSendPtzCommand, {Variant::i2(0), Variant::i4(25), Variant::i4(0)}, kPtzPacket, {1, 2, 255, 0, 0}},
        {"a command without code", kSendPtzCommand, {Variant::i2(0), Variant::i4(22), Variant::i4(1)}, kPtzPacket, {1, 2, 255, 1, 0}},
        {"set preset, labelled", kSendPtzPresetCommand, {Variant::i2(0), Variant::i4(14), Variant::i2(3), Variant::text(L"Gate")},
         kPtzPacket, withName({3, 2, 1, 3}, "Gate", 16)},
        // Six three-byte characters do not fit 16 bytes: five go.
        {"set preset, long label", kSendPtzPresetCommand,
         {Variant::i2(1), Variant::i4(14), Variant::i2(0x105), Variant::text(std::wstring(6, L'\uD55C'))}, kPtzPacket,
         withName({3, 5, 1, 5}, sixKorean.substr(0, 15), 16)},
        {"move to preset, label dropped", kSendPtzPresetCommand,
         {Variant::i2(0), Variant::i4(15), Variant::i2(4), Variant::text(L"Ignored")}, kPtzPacket, {3, 2, 2, 4}},
        {"alarm 3 on", kSendAlarmCommand, {Variant::i2(1), Variant::i2(3), Variant::boolean(true)}, kAlarmPacket,
         withName({1, 3, 0, 0xFF, 0}, "", 32)},
        {"alarm 0 off", kSendAlarmCommand, {Variant::i2(0), Variant::i2(0), Variant::boolean(false)}, kAlarmPacket,
         withName({1, 0, 0, 0, 0}, "", 32)},
    };
    for (const auto& c : cases) EXPECT_EQ(record(sent(c.method, c.args, c.type), c.body.size()), c.body) << c.name;

    // A tile without a site sends nothing.
    const size_t ptz = _connection->receivedCount(kPtzPacket);
    const size_t alarms = _connection->receivedCount(kAlarmPacket);
    _control.call(kSendPtzCommand, {Variant::i2(2), Variant::i4(0), Variant::i4(0)});
    _control.call(kSendAlarmCommand, {Variant::i2(2), Variant::i2(0), Variant::boolean(true)});
    _control.call(kSendAlarmResetCommand, {Variant::i2(2)});
    // The condition is never true, so this pumps for the whole 200 ms and gives an unwanted packet
    // time to arrive.
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(_connection->receivedCount(kPtzPacket), ptz);
    // Covers the alarm command and the reset, which both send this packet type.
    EXPECT_EQ(_connection->receivedCount(kAlarmPacket), alarms);
}

TEST_F(ControlCommands, PresetListsReachTheTileLabels) {
    // The recorder answers a preset set with the camera's list, which names the new preset.
    sent(kSendPtzPresetCommand, {Variant::i2(0), Variant::i4(14), Variant::i2(3), Variant::text(L"Gate")}, kPtzPacket);
    Variant labels = Variant::array(VT_BSTR, SafeArrayCreateVector(VT_BSTR, 0, 16));
    const auto labelAt = [&](int32_t index) {
        BSTR text = nullptr;
        // The element is handed out as a copy, which the caller must free. If the call fails, text
        // stays null and the label reads as empty.
        SafeArrayGetElement(labels.parray, &index, &text);
        std::wstring value = text ? platform::com::bstrText(text) : L"";
        SysFreeString(text);
        return value;
    };
    // The list arrives some time after the preset packet, so each round asks for the labels again.
    ASSERT_TRUE(HostedControl::pumpUntil([&] {
        _control.call(kGetLivePtzPresetLabels, {Variant::i2(0), Variant::byRef(VT_VARIANT, &labels)});
        return labelAt(3) == L"Gate";
    }));
    EXPECT_EQ(labelAt(0), L"Preset 0");
}

TEST_F(ControlCommands, AlarmResetCoversTheSitesAlarmCount) {
    // No alarm list yet: the count is 0 and the reset sends nothing.
    const size_t before = _connection->receivedCount(kAlarmPacket);
    _control.call(kSendAlarmResetCommand, {Variant::i2(0)});
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(_connection->receivedCount(kAlarmPacket), before);

    // The recorder lists three outputs, the second on.
    WireBytes list;
    list.u8(2).u8(3);
    // Only output 1 has its middle flag set, yet a reset is expected below for all three: the
    // count decides, not the state.
    for (uint8_t i = 0; i < 3; ++i) list.u8(1).u8(i).boolean(false).boolean(i == 1).boolean(false).zeros(32);
    list.u8(1).u8(0).zeros(3).zeros(32);
    sendBody(*_connection, kAlarmPacket, list);
    // Lets the control take in the list; a reset sent too early would still find a count of 0.
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    _control.call(kSendAlarmResetCommand, {Variant::i2(1)});
    ASSERT_TRUE(_connection->waitForPackets(kAlarmPacket, before + 3));
    // Leaves time for a surplus fourth packet, which the size check would then catch.
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    std::vector<std::vector<uint8_t>> resets;
    size_t index = 0;
    for (const ReceivedPacket& packet : _connection->received()) {
        // The index advances on alarm packets only, so exactly the first before of them are
        // skipped.
        if (packet.type == kAlarmPacket && index++ >= before) resets.push_back(packet.body);
    }
    ASSERT_EQ(resets.size(), 3u);
    // 37 is the 5 leading bytes plus the 32-byte name field. The resets must come in output order,
    // each equal to an alarm-off command.
    for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(record(resets[i], 37), withName({1, i, 0, 0, 0}, "", 32)) << int(i);
}

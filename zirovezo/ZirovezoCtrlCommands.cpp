// The commands the host sends through a tile's live session: pan-tilt-zoom moves and presets, and alarm
// outputs switched one by one or all reset.
#include "platform/sys/CodePage.h"
#include "protocol/AlarmCommand.h"
#include "protocol/PtzCommand.h"
#include "protocol/live/LiveClient.h"
#include "zirovezo/CodeTables.h"
#include "zirovezo/ZirovezoCtrl.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {

enum CommandMethod : DISPID {
    // The ids count up from the first: 0x129 for the preset, 0x12A for the alarm and 0x12B for the
    // reset. A new entry put in between would shift those after it and break the host's calls.
    kSendPtzCommand = 0x128, kSendPtzPresetCommand, kSendAlarmCommand, kSendAlarmResetCommand,
};

constexpr int32_t kPtzArgStep = 0;
constexpr int32_t kPtzArgContinue = 1;
constexpr int32_t kPtzSetPreset = 14;

// Any value other than 0 and 1 becomes a stop, so an unexpected argument such as 7 does not set a
// camera moving.
uint8_t ptzArgument(int32_t arg) {
    if (arg == kPtzArgStep) return PTZ_ONE_STEP;
    if (arg == kPtzArgContinue) return PTZ_CONTINUOUS;
    return PTZ_STOP;
}

} // namespace

// True says that the id was known, even when the command was dropped for want of a session. The
// result variant is left untouched, so the host cannot tell the two apart.
bool ZirovezoCtrl::callCommandMethod(DISPID id, const DispatchArguments& args, Variant&) {
    switch (id) {
    case kSendPtzCommand: sendPtzCommand(args.i2(0), args.i4(1), args.i4(2)); return true;
    case kSendPtzPresetCommand: sendPtzPresetCommand(args.i2(0), args.i4(1), args.i2(2), args.text(3)); return true;
    case kSendAlarmCommand: sendAlarmCommand(args.i2(0), args.i2(1), args.boolean(2)); return true;
    case kSendAlarmResetCommand: sendAlarmResetCommand(args.i2(0)); return true;
    default: return false;
    }
}

// Turns a tile into the session handle and the camera number within that site. Both outputs are
// written before the check, and a missing camera, -1, would read as 255 after the cast, so callers
// may use them only when this returns true.
bool ZirovezoCtrl::ptzTarget(int16_t tile, int32_t& handle, uint8_t& siteCamera) {
    if (!_liveClient) return false;
    const int32_t camera = _liveSites.slotCamera(tile);
    handle = _liveSites.slotHandle(tile);
    siteCamera = static_cast<uint8_t>(camera);
    return camera != -1 && handle != -1;
}

void ZirovezoCtrl::sendPtzCommand(int16_t tile, int32_t command, int32_t arg) {
    int32_t handle = -1;
    uint8_t camera = 0;
    if (!ptzTarget(tile, handle, camera)) return;
    _liveClient->sendPtzCommand(
        handle, CameraPtzCommand(camera, static_cast<uint8_t>(ptzCommandCode(command)), ptzArgument(arg)));
}

void ZirovezoCtrl::sendPtzPresetCommand(int16_t tile, int32_t command, int16_t preset, const std::wstring& label) {
    int32_t handle = -1;
    uint8_t camera = 0;
    if (!ptzTarget(tile, handle, camera)) return;
    // The label goes along with command 14 alone; other preset commands carry an empty name. It is
    // cut after the conversion to UTF-8, where one character may take several bytes.
    const std::string name = command == kPtzSetPreset
                                 ? platform::sys::cutUtf8(platform::sys::wideToUtf8(label),
                                                          CameraPtzPresetCommand::kNameSize)
                                 : std::string();
    _liveClient->sendPtzCommand(handle, CameraPtzPresetCommand(camera, static_cast<uint8_t>(ptzCommandCode(command)),
                                                               static_cast<uint8_t>(preset), name.c_str()));
}

// Alarm outputs belong to the site and not to a camera, so the handle is enough here and ptzTarget
// is not used.
void ZirovezoCtrl::sendAlarmCommand(int16_t tile, int16_t output, bool on) {
    const int32_t handle = _liveSites.slotHandle(tile);
    if (!_liveClient || handle == -1) return;
    _liveClient->sendAlarmCommand(handle, AlarmCommand(static_cast<uint8_t>(output), on));
}

void ZirovezoCtrl::sendAlarmResetCommand(int16_t tile) {
    const int32_t handle = _liveSites.slotHandle(tile);
    if (!_liveClient || handle == -1) return;
    // The number of outputs comes from the site's status record. A count of 4 sends an off command
    // to outputs 0, 1, 2 and 3; a count of 0 sends nothing.
    const int32_t count = _liveSites.statusByHandle(handle).pairs[DvrStatusRecord::AlarmOutputs].count;
    for (int32_t output = 0; output < count; ++output) {
        _liveClient->sendAlarmCommand(handle, AlarmCommand(static_cast<uint8_t>(output), false));
    }
}

/*
 * Runs the motion tool's side of the dialog: it turns tool clicks into the layer's value and mode,
 * asks for the camera's grid, loads the answer into the layer and sends the edited grid back.
 * Reload and update stay disabled until a session opens. The window is sized once, from the first
 * frame, and the layer and screen are paused while the operator moves or resizes it.
 */
#include "zoneconfig/motion/ZezavovozuDlg.h"

#include "codec/MediaFrame.h"
#include "protocol/ZoneCommand.h"

namespace zoneconfig {
namespace {
// Entering and leaving a move or size loop of the window.
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;

// The rows form three groups: value, mode and transfer. The third entry is true where a group
// starts, and the fourth grows by 27 inside a group and by 36 between groups (3, 30, 66). The last
// entry is not the tool id: kOn is 1000, but its row ends in 1001.
ZoneConfigDlg::Look motionLook() {
    return {1000,
            -1000,
            platform::gfx::CSize(506, 354),
            true,
            {{ZezavovozuDlg::kOn, true, true, 3, 0, 1001},
             {ZezavovozuDlg::kOff, true, false, 30, 1, 1002},
             {ZezavovozuDlg::kBlock, true, true, 66, 2, 1003},
             {ZezavovozuDlg::kRectangle, true, false, 93, 3, 1004},
             {ZezavovozuDlg::kAll, true, false, 120, 4, 1005},
             {ZezavovozuDlg::kReload, false, true, 156, 5, 1006},
             {ZezavovozuDlg::kUpdate, false, false, 183, 6, 1007}},
            ZezavovozuDlg::kReload,
            ZezavovozuDlg::kUpdate,
            1027,
            1028};
}
} // namespace

ZezavovozuDlg::ZezavovozuDlg(CommandLineInfo& info)
    : ZoneConfigDlg(info, motionLook()), _cells(MotionZoneLayer::kCapacity) {}

ZezavovozuDlg::~ZezavovozuDlg() {
    // While this body runs, virtual calls still reach this class's overrides and _cells still
    // exists; neither holds in the base destructor.
    shutdown();
}

// The checked buttons and the layer's value and mode are set separately here and must agree.
void ZezavovozuDlg::initTools() {
    tool(kOn)->setCheck(1);
    tool(kBlock)->setCheck(1);
    motionLayer().value = true;
    motionLayer().mode = MotionZoneLayer::Block;
    enableTools({kReload, kUpdate}, false);
}

void ZezavovozuDlg::onTool(uint32_t id) {
    switch (id) {
    case kOn:
    case kOff:
        motionLayer().value = id == kOn;
        break;
    case kBlock:
        motionLayer().mode = MotionZoneLayer::Block;
        break;
    case kRectangle:
        motionLayer().mode = MotionZoneLayer::Rectangle;
        break;
    case kAll:
        motionLayer().mode = MotionZoneLayer::All;
        break;
    default:
        break;
    }
}

void ZezavovozuDlg::OnSessionOpened(int32_t handle) {
    ZoneConfigDlg::OnSessionOpened(handle);
    runOnUi([&] { enableTools({kReload, kUpdate}, true); });
}

void ZezavovozuDlg::sendZoneQuery() {
    client().trySendMotionZoneCommand(sessionHandle(), MotionZoneQueryCommand(static_cast<uint8_t>(_info.camera)));
}

void ZezavovozuDlg::writeZones(int32_t handle) {
    // The buffer is reused, so a smaller grid would otherwise leave bytes of a larger one behind
    // its end.
    std::fill(_cells.begin(), _cells.end(), 0);
    int32_t columns = 0;
    int32_t rows = 0;
    motionLayer().getCells(_cells.data(), columns, rows);
    // The casts lose nothing for a grid with cells: at most 64000 of them means neither side
    // exceeds 65535.
    const MotionZoneUpdateCommand command(static_cast<uint8_t>(_info.camera), static_cast<uint16_t>(columns),
                                          static_cast<uint16_t>(rows), _cells.data());
    client().trySendMotionZoneCommand(handle, command);
}

void ZezavovozuDlg::OnMotionZoneInfo(int32_t, const MotionZoneInfoCommand& info) {
    if (info.camera() != _info.camera) {
        return;
    }
    // A refused grid leaves the layer's cells and its modified flag as they were.
    if (!motionLayer().setCells(info.columns(), info.rows(), info.grid())) {
        return;
    }
    motionLayer().modified = false;
    runOnUi([&] { showLayerOnUi(); });
}

void ZezavovozuDlg::sizeForFirstFrame(const MediaFrame& frame) {
    // The exchange returns the old value, so only the first caller gets past it, even if two
    // frames arrive at once.
    if (_firstFrame.exchange(true)) {
        return;
    }
    int32_t width = frame.width();
    int32_t height = frame.height() + kToolBarHeight;
    // Halves until the width is at most 1000: 1920 becomes 960, 2592 becomes 648, and 1000 stays.
    while (width > 1000) {
        width /= 2;
        height /= 2;
    }
    runOnUi([&] { resizeClient(width, height); });
}

platform::ui::LRESULT ZezavovozuDlg::windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                                platform::ui::LPARAM lParam) {
    if (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE) {
        // The base class handles the message first; then entering the loop switches screen and
        // layer off, and leaving it switches them on again.
        const platform::ui::LRESULT result = ZoneConfigDlg::windowProc(message, wParam, lParam);
        const bool leaving = message == WM_EXITSIZEMOVE;
        screen().setReady(leaving);
        layer().enabled = leaving;
        screen().invalidate(true);
        layer().invalidate(false);
        return result;
    }
    return ZoneConfigDlg::windowProc(message, wParam, lParam);
}

} // namespace zoneconfig

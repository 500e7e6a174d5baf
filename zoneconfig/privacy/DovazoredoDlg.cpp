/*
 * Runs the privacy tool's side of the dialog: it asks for the camera's zones, fits window and
 * layer to the answer and sends the edited zones back. All tools stay disabled until an acceptable
 * answer has arrived, since that answer brings the cell grid and the zone limit that drawing
 * needs. Zones travel in picture pixels; only their display is scaled down.
 */
#include "zoneconfig/privacy/DovazoredoDlg.h"

#include "basekit/DebugOutput.h"
#include "protocol/ZoneCommand.h"

namespace zoneconfig {
namespace {
ZoneConfigDlg::Look privacyLook() {
    return {2000,
            0,
            platform::gfx::CSize(480, 325),
            false,
            {{DovazoredoDlg::kAdd, true, true, 3, 0, 2001},
             {DovazoredoDlg::kRemove, true, false, 30, 1, 2002},
             {DovazoredoDlg::kReload, false, true, 66, 5, 2006},
             {DovazoredoDlg::kUpdate, false, false, 93, 6, 2007}},
            DovazoredoDlg::kReload,
            DovazoredoDlg::kUpdate,
            2027,
            2028};
}
} // namespace

DovazoredoDlg::DovazoredoDlg(CommandLineInfo& info) : ZoneConfigDlg(info, privacyLook()) {}

DovazoredoDlg::~DovazoredoDlg() {
    // Called while this class's overrides can still be reached by virtual calls.
    shutdown();
}

void DovazoredoDlg::initTools() {
    tool(kAdd)->setCheck(1);
    privacyLayer().mode = PrivacyZoneLayer::Adding;
    enableTools({kAdd, kRemove, kReload, kUpdate}, false);
}

void DovazoredoDlg::onTool(uint32_t id) {
    switch (id) {
    case kAdd:
        privacyLayer().mode = PrivacyZoneLayer::Adding;
        break;
    case kRemove:
        privacyLayer().mode = PrivacyZoneLayer::Removing;
        break;
    default:
        break;
    }
}

void DovazoredoDlg::sendZoneQuery() {
    client().trySendPrivacyZoneCommand(sessionHandle(), PrivacyZoneQueryCommand(static_cast<uint8_t>(_info.camera)));
}

void DovazoredoDlg::writeZones(int32_t handle) {
    PrivacyZoneUpdateCommand command(static_cast<uint8_t>(_info.camera));
    // The zones come in picture pixels, so the display divisor is not applied here.
    for (const auto& zone : privacyLayer().getZones()) {
        command.add(zone[0], zone[1], zone[2], zone[3]);
    }
    client().trySendPrivacyZoneCommand(handle, command);
}

void DovazoredoDlg::OnPrivacyZoneInfo(int32_t, const PrivacyZoneInfoCommand& info) {
    if (info.camera() != _info.camera) {
        return;
    }
    // The sizes are read as signed 16-bit values: 40000 becomes -25536, which acceptsGrid then
    // refuses.
    const int32_t pictureWidth = static_cast<int16_t>(info.width());
    const int32_t pictureHeight = static_cast<int16_t>(info.height());
    const int32_t maximum = info.further()[0];
    const int32_t cellWidth = info.further()[1];
    const int32_t cellHeight = info.further()[2];
    if (!PrivacyZoneLayer::acceptsGrid(pictureWidth, pictureHeight, cellWidth, cellHeight)) {
        debugPrintln("OnPrivacyZoneInfo: picture %d x %d with cells %d x %d dropped", pictureWidth, pictureHeight,
                     cellWidth, cellHeight);
        return;
    }
    int32_t shownWidth = pictureWidth;
    int32_t shownHeight = pictureHeight;
    int32_t divisor = 1;
    // A picture of 2592 x 1944 goes through 1296 x 972 to 648 x 486, with divisor 4.
    while (shownWidth > 1000) {
        shownWidth /= 2;
        shownHeight /= 2;
        divisor *= 2;
    }
    _divisor = divisor;
    std::vector<std::array<uint16_t, 4>> zones;
    for (int32_t i = 0; i < info.count(); ++i) {
        zones.push_back({info.coordinate(i, 0), info.coordinate(i, 1), info.coordinate(i, 2), info.coordinate(i, 3)});
    }
    // The order matters: setGrid lays the cells out in the client area, so the window is resized
    // first, and setZones cuts the list at the maximum that setGrid stores. The tool bar's height
    // is added after scaling because the bar is not part of the picture.
    runOnUi([&] { resizeClient(shownWidth, shownHeight + kToolBarHeight); });
    privacyLayer().setGrid(pictureWidth, pictureHeight, cellWidth, cellHeight, maximum);
    privacyLayer().setZones(zones, divisor);
    // Loading replaced any edits, so nothing is left to send.
    privacyLayer().modified = false;
    runOnUi([&] {
        showLayerOnUi();
        enableTools({kAdd, kRemove, kReload, kUpdate}, true);
    });
}

} // namespace zoneconfig

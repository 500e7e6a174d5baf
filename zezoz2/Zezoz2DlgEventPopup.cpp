// The main window's event pop-up: the status panel's switch and events, and the view it shows.
#include "platform/com/Variant.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/EventPopuper.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {
constexpr DISPID kCamera = 0x6;
} // namespace

void Zezoz2Dlg::onShowCamera(int32_t camera, int32_t layout) {
    _control.setProperty(kCamera, Variant::i2(static_cast<int16_t>(camera)));
    setScreenLayout(layout);
}

void Zezoz2Dlg::onEventPopupSwitch(bool on) {
    if (_eventPopuper) {
        _eventPopuper->setEnabled(on);
    }
}

void Zezoz2Dlg::onPopupCamera(int32_t camera) {
    if (!_eventPopuper || !_eventPopuper->isEnabled() || !_dvrPanel) {
        return;
    }
    // Found recorders often share a name: the tile must show the panel's recorder at its address too.
    const DvrInfo& shown = _dvrPanel->dvrInfo();
    const int16_t count = _control.GetMaxCameraCount();
    for (int16_t tile = 0; tile < count; ++tile) {
        if (!_control.Connected(tile)) {
            continue;
        }
        const zezoz2::Zirovezo::SiteInfo info = _control.GetLiveSiteInfo(tile);
        if (info.siteCamera == camera && info.siteName == shown.siteName && info.address == shown.address) {
            _eventPopuper->popup(tile, _control.GetCamera(), _layout);
            return;
        }
    }
}

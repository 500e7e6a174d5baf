// The main window's side of the right panel's pages and the volume pop-up: their creation and pages, the
// panels' messages turned into the control's calls for the camera in focus, and the refreshes of the
// panels for that camera.
#include <algorithm>

#include "appdata/Authorizer.h"
#include "appdata/Site.h"
#include "basekit/DebugOutput.h"
#include "basekit/UniqueID.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/WindowPos.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/PtzPanel.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using namespace platform::com;

namespace {
// This class is made anew on each status refresh: the control fills an instance, and
// onRefreshStatus reads the numbers back by property name.
constexpr const char16_t* kDvrStatusProgId = u"Zirovezo.ComDvrStatus.1";
// Caps the recorder titles handed to the status panel and the camera index used for a PTZ model
// lookup; valid indices are 0 to 15.
constexpr int32_t kTitleCount = 16;

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const User& currentUser() {
    return Authorizer::getInstance()->user();
}

// Site texts are held in the ANSI code page, whereas a site id coming from the control is turned
// into UTF-8 before it is looked up. Swapping the two conversions would garble names or miss
// records.
std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

// "%d.%s" of a recorder camera and its title.
std::wstring numbered(int32_t camera, const std::wstring& title) {
    // Cameras count from 0 inside the program and from 1 on the screen, so camera 0 titled "Gate"
    // reads "1.Gate".
    return std::to_wstring(camera + 1) + L"." + title;
}

// The camera a tile shows in an info box: none for an empty tile (no site on it) and none beyond the
// cameras its source has (a count of 0: not known).
std::wstring shownCamera(const zezoz2::Zirovezo::SiteInfo& shown, int32_t cameraCount) {
    // With siteCamera 4 and a count of 4 the camera lies past the last one and nothing is shown;
    // with a count of 0 the upper limit is skipped and the same tile reads "5." and its title.
    const bool shows = !shown.address.empty() && shown.siteCamera >= 0 &&
                       (cameraCount <= 0 || shown.siteCamera < cameraCount);
    return shows ? numbered(shown.siteCamera, shown.cameraTitle) : std::wstring();
}

// Accepts a 16-bit integer and nothing else, without coercion, so a missing property or another
// type counts as 0.
int32_t countOf(IDispatch* object, const char16_t* name) {
    const Variant value = MainWindowUtilities::propertyByName(object, name);
    return value.vt == VT_I2 ? value.iVal : 0;
}

// The signed form is accepted too, and the cast keeps its bits: a long of -1 becomes 0xFFFFFFFF,
// so a mask with the top bit set survives.
uint32_t maskOf(IDispatch* object, const char16_t* name) {
    const Variant value = MainWindowUtilities::propertyByName(object, name);
    return value.vt == VT_UI4 ? value.ulVal : value.vt == VT_I4 ? static_cast<uint32_t>(value.lVal) : 0u;
}
} // namespace

// The four pages of the right panel are laid over one another in the same rectangle, layout 4, and
// showRightPages then leaves at most one visible. It therefore has to run after the pages exist.
void Zezoz2Dlg::createPanels() {
    _volumePopup = std::make_unique<AudioVolumeController>(this);
    _volumePopup->create(this);
    createScreenCover();
    const LnfLayout page = theme().getLayout(4);
    _ptzPanel = std::make_unique<PtzPanel>();
    _ptzPanel->create(page.x, page.y, page.width, page.height, this);
    _dvrPanel = std::make_unique<DvrPanel>();
    _dvrPanel->create(page.x, page.y, page.width, page.height, this);
    createGpsPanel(page.x, page.y, page.width, page.height);
    _textInPanel = std::make_unique<TextInPanel>();
    _textInPanel->create(page.x, page.y, page.width, page.height, this);
    // The list gets plain pointers while the members keep ownership, so an entry must not be used
    // once its panel is destroyed. createGpsPanel has to come before this line, or the GPS entry
    // would be null.
    _controls.insert(_controls.end(), {_ptzPanel.get(), _dvrPanel.get(), _gpsPanel.get(), _textInPanel.get()});
    createSearchPanels();
    showRightPages();
    checkButton(4149);
}

void Zezoz2Dlg::showRightPages() {
    // Page 0 the recorder status, 1 PTZ, 2 text-in, 3 GPS.
    const std::pair<CWnd*, int32_t> pages[] = {
        {_dvrPanel.get(), 0}, {_ptzPanel.get(), 1}, {_textInPanel.get(), 2}, {_gpsPanel.get(), 3}};
    for (const auto& [page, number] : pages) {
        // A page without a window is passed over, so the method can also run when a panel has not
        // been created.
        if (page && page->getSafeHwnd()) {
            page->showWindow(_rightPanel && number == _rightPage ? SW_SHOW : SW_HIDE);
        }
    }
    // The map's browser starts with the first showing of its page, and the map service is asked only
    // while the page is shown.
    if (_gpsPanel) {
        _gpsPanel->setShown(_rightPanel && _rightPage == 3);
    }
}

void Zezoz2Dlg::openVolumePopup() {
    ImageButton* control = button(4101);
    if (!control || !_volumePopup) {
        return;
    }
    const CRect place = childRect(*control);
    const int32_t width = _volumePopup->getWindowRect().width();
    // Centres the pop-up under the button, then converts to screen coordinates. A button at left
    // 100 and 20 wide with a pop-up 60 wide gives 100 + (20 - 60) / 2 = 80; the negative
    // half-difference moves a wider pop-up to the left.
    const CPoint corner = clientToScreen(CPoint(place.left + (place.width() - width) / 2, place.bottom));
    _volumePopup->show(_volume, _muted, corner.x, corner.y);
}

// Keeps the values that openVolumePopup hands to the pop-up next time, and swaps two buttons so
// that one stands for sound and the other for mute. The pop-up is placed by 4101 even while 4102
// is the one shown.
void Zezoz2Dlg::volumeChanged(int16_t volume, bool muted) {
    _volume = volume;
    _muted = muted;
    showButton(4101, !muted);
    showButton(4102, muted);
    _control.AudioMuted(muted);
    _control.AudioVolume(volume);
}

// Gatekeeper for the panels' commands: the caller drops the command on false. The refusal goes to
// the debug output and the user gets no message from here.
bool Zezoz2Dlg::allowed(uint32_t right, uint32_t message) {
    if (currentUser().hasRight(right)) {
        return true;
    }
    debugPrintln("Zezoz2Dlg: message 0x%X refused: the user lacks right 0x%X", message, right);
    return false;
}

// The low word of wParam is the command and the high word its argument, so 0x00050003 means
// command 3 with argument 5. lParam matters for the two preset commands alone, where it points to
// the label.
void Zezoz2Dlg::onPtzCommand(WPARAM wParam, LPARAM lParam) {
    if (!allowed(kPtzRight, WM_PTZ_COMMAND)) {
        return;
    }
    const int16_t camera = _control.GetCamera();
    const uint16_t command = loWord(wParam), argument = hiWord(wParam);
    if (command == PtzPanel::kSetPreset || command == PtzPanel::kMovePreset) {
        // The pointer is read while the message is handled, so the sender must keep the text alive
        // until then. A null pointer is sent on as an empty label.
        const auto* label = reinterpret_cast<const wchar_t*>(lParam);
        _control.SendPtzPresetCommand(camera, command, static_cast<int16_t>(argument), label ? label : L"");
    } else {
        _control.SendPtzCommand(camera, command, argument);
    }
}

// wParam is narrowed to 16 bits for the control, and a non-zero lParam counts as true.
void Zezoz2Dlg::onAlarmOutput(WPARAM wParam, LPARAM lParam) {
    if (allowed(kAlarmRight, WM_ALARM_OUTPUT)) {
        _control.SendAlarmCommand(_control.GetCamera(), static_cast<int16_t>(wParam), lParam != 0);
    }
}

void Zezoz2Dlg::onResetAlarms() {
    if (allowed(kAlarmRight, WM_RESET_ALARMS)) {
        _control.SendAlarmResetCommand(_control.GetCamera());
    }
}

// Asks for as many labels as the panel defines through kLabelCount, so request and panel have to
// keep using the same constant.
void Zezoz2Dlg::onPresetLabels() {
    if (_ptzPanel) {
        _ptzPanel->setPresetLabels(_control.GetLivePtzPresetLabels(_control.GetCamera(), PtzPanel::kLabelCount));
    }
}

// Takes a snapshot of the recorder's state through an automation object: create it, let the
// control fill it, then copy its properties into a DvrStatus. When the object cannot be made, the
// panel keeps what it showed before.
void Zezoz2Dlg::onRefreshStatus() {
    if (!_dvrPanel) {
        return;
    }
    CLSID clsid{};
    ComPtr<IDispatch> status;
    if (CLSIDFromProgID(kDvrStatusProgId, &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, status.putVoid()) != S_OK || !status) {
        debugPrintln("Zezoz2Dlg: the recorder status object cannot be made");
        return;
    }
    // Must come before the property reads below, which would otherwise find an object nobody has
    // filled.
    _control.GetLiveDvrStatus(_control.GetCamera(), status.get());
    DvrStatus values;
    values.cameraCount = countOf(status.get(), u"CameraCount");
    values.videoLoss = maskOf(status.get(), u"VideoLossInfo");
    values.motion = maskOf(status.get(), u"MotionInfo");
    values.sensorCount = countOf(status.get(), u"SensorCount");
    values.sensor = maskOf(status.get(), u"SensorInfo");
    values.alarmCount = countOf(status.get(), u"AlarmCount");
    values.alarm = maskOf(status.get(), u"AlarmInfo");
    values.motionStay = maskOf(status.get(), u"MotionStayInfo");
    values.sabotage = maskOf(status.get(), u"SabotageInfo");
    _dvrPanel->applyStatus(values);
}

// The two halves are independent: the site texts depend on whether the camera in focus is
// connected, while the enable argument affects the controls alone.
void Zezoz2Dlg::refreshPtzPanel(bool enable) {
    if (!_ptzPanel) {
        return;
    }
    const int16_t camera = _control.GetCamera();
    if (_control.Connected(camera)) {
        const zezoz2::Zirovezo::SiteInfo live = _control.GetLiveSiteInfo(camera);
        LiveSiteInfo info;
        info.siteName = live.siteName;
        info.address = live.address;
        // A first title with the camera count unknown; it is worked out again with the stored
        // count if a site record is found. Camera index 9 then goes blank on an 8-camera site but
        // stays "10." and its title for a recorder that is not stored.
        info.cameraTitle = shownCamera(live, 0);
        info.controllable = _control.GetAbleToPtzControl(camera) ? 1 : 0;
        Site site;
        if (findSite(UniqueID(platform::sys::wideToUtf8(live.siteId).c_str()), site)) {
            info.cameraTitle = shownCamera(live, site.getCameraCount());
            info.siteName = wide(site.getName());
            info.description = wide(site.getDescription());
            // siteCamera may be negative for a tile without a camera, or lie beyond the sixteen
            // indices allowed here; the model then keeps its default.
            if (live.siteCamera >= 0 && live.siteCamera < kTitleCount) {
                info.ptzModel = site.getPtzModel(live.siteCamera);
            }
        } else {
            info.description = languageText("IDS_AUTO_DETECTION");
        }
        _ptzPanel->setSiteInfo(info);
    } else {
        _ptzPanel->clearSiteInfo();
    }
    // Needs the caller's consent and the user's right together. onPtzCommand checks the right
    // again when a command arrives.
    _ptzPanel->setPtzEnabled(enable && currentUser().hasRight(kPtzRight));
}

// With enable false an empty DvrInfo is still passed on, so that the former recorder's texts do
// not linger on the disabled panel.
void Zezoz2Dlg::refreshStatusPanel(bool enable) {
    if (!_dvrPanel) {
        return;
    }
    DvrInfo info;
    if (enable) {
        const zezoz2::Zirovezo::SiteInfo live = _control.GetLiveSiteInfo(_control.GetCamera());
        info.siteName = live.siteName;
        info.address = live.address;
        Site site;
        if (findSite(UniqueID(platform::sys::wideToUtf8(live.siteId).c_str()), site)) {
            info.siteName = wide(site.getName());
            info.description = wide(site.getDescription());
            info.version = site.getRemoteDescription().empty() ? L"N/A" : wide(site.getRemoteDescription());
            // A site with 4 cameras yields 4 titles, and one with 32 yields 16.
            for (int32_t camera = 0; camera < std::min(site.getCameraCount(), kTitleCount); ++camera) {
                info.cameraTitles.push_back(wide(site.getCameraTitle(camera)));
            }
        } else {
            info.description = languageText("IDS_AUTO_DETECTION");
            info.version = L"N/A";
            for (int32_t camera = 1; camera <= kTitleCount; ++camera) {
                info.cameraTitles.push_back(L"CAM" + std::to_wstring(camera));
            }
        }
    }
    _dvrPanel->setDvrInfo(info);
    _dvrPanel->enableWindow(enable);
    _dvrPanel->invalidate(false);
}

void Zezoz2Dlg::refreshTextInPanel(bool enable) {
    if (!_textInPanel) {
        return;
    }
    if (enable) {
        // In other modes the method leaves before requestEnabled, so the panel keeps both its
        // texts and its enabled state.
        if (_mode != kLiveMode && _mode != kPlaybackMode) {
            return;
        }
        const int16_t camera = _control.GetCamera();
        // The same camera number can belong to different sites live and in playback, so the mode
        // decides which connection is asked.
        const zezoz2::Zirovezo::SiteInfo shown =
            _mode == kLiveMode ? _control.GetLiveSiteInfo(camera) : _control.GetPlaybackSiteInfo(camera);
        LiveSiteInfo info;
        info.siteName = shown.siteName;
        info.address = shown.address;
        // A recording has the cameras it reports; a recorder live those of its site.
        info.cameraTitle = shownCamera(shown, _mode == kPlaybackMode ? _playbackCameraCount : 0);
        Site site;
        if (findSite(UniqueID(platform::sys::wideToUtf8(shown.siteId).c_str()), site)) {
            if (_mode == kLiveMode) {
                info.cameraTitle = shownCamera(shown, site.getCameraCount());
            }
            info.siteName = wide(site.getName());
            info.description = wide(site.getDescription());
        } else if (_mode == kLiveMode || _playbackSource == kRemoteSource) {
            // A recorder that is not stored was found on the network; a backup file or disk has no description.
            info.description = languageText("IDS_AUTO_DETECTION");
        }
        _textInPanel->setSiteInfo(info);
    } else {
        _textInPanel->clearSiteInfo();
    }
    _textInPanel->requestEnabled(enable);
}

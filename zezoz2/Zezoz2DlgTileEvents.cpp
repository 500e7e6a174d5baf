// What the viewer control's tile, layout and voice events do to the main window.
#include "platform/com/Variant.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageRadioButton.h"
#include "zezoz2/EventPopuper.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;
namespace Layout = zezoz2::MainWindowLayout;

namespace {
constexpr DISPID kCamera = 0x6;
constexpr DISPID kLayoutProperty = 0x7;
constexpr DISPID kHideLoading = 0x10D;
constexpr uint32_t kVoiceButton = 4142;
constexpr uint32_t kNextPageButton = 4116;
constexpr uint32_t kPreviousPageButton = 4117;

// The box of a voice stop reason: its two language keys and whether it warns; none for a reason that
// shows nothing or only the sign board.
struct VoiceStopBox {
    const char* first;
    const char* second;
    bool warning;
};

// Reasons 1 to 7 index the table from reason - 1: reason 3 gives boxes[2], the mute text. Reason 5
// meets the entry without keys and gives null, as does 8. Reason 100 lies outside the table and
// has its own box, the only one that warns. The boxes are static, so the pointer stays good.
const VoiceStopBox* voiceStopBox(int32_t reason) {
    static const VoiceStopBox boxes[] = {
        {"IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ALREADY", false},
        {"IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ON_PLAYBACK", false},
        {"IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ON_MUTE", false},
        {"IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_NOT_SUPPROTED", false},
        {nullptr, nullptr, false},
        {"IDS_VOICE_TRANSMISSION_STOPPED", "IDS_VOICE_TRANSMISSION_ON_PLAYBACK", false},
        {"IDS_VOICE_TRANSMISSION_STOPPED", "IDS_VOICE_TRANSMISSION_ON_MUTE", false},
    };
    static const VoiceStopBox noDevice{"IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_NO_DEVICE", true};
    if (reason == 100) {
        return &noDevice;
    }
    return reason >= 1 && reason <= 7 && boxes[reason - 1].first ? &boxes[reason - 1] : nullptr;
}
} // namespace

void Zezoz2Dlg::onCameraClicked(int16_t camera) {
    // The comparison has to come before the property is set; afterwards the control would already
    // name the new camera and the old text would stay.
    if (camera != _control.GetCamera() && _textInPanel) {
        _textInPanel->clear();
    }
    _control.setProperty(kCamera, Variant::i2(camera));
}

// Switches between one tile and the layout before it. From layout 2 the first double click stores
// 2 and goes to 0, and the next one, without an event pop-up object, returns to 2.
void Zezoz2Dlg::onCameraDblClicked() {
    if (_layout != 0) {
        _previousLayout = _layout;
        _layout = 0;
        checkButton(4108);
        _control.setProperty(kLayoutProperty, Variant::i4(0));
    } else if (_eventPopuper) {
        // One tile after one tile: the layout from before the event pop-up.
        _eventPopuper->stopTimer();
        // A previous layout of 0 would lead back to the single tile, so the layout saved by the
        // pop-up is used then. Its timer is stopped first so that it does not act on the layout
        // chosen here.
        setScreenLayout(_previousLayout != 0 ? _previousLayout : _eventPopuper->savedLayout());
    } else {
        setScreenLayout(_previousLayout);
    }
    if (_mode == kPlaybackMode && _textInPanel) {
        _textInPanel->setHold(true);
    }
}

void Zezoz2Dlg::updatePageButtons() {
    const int16_t camera = _control.GetCamera();
    // Cameras count from 0. With 16 cameras, a page of 4 to 7 enables both buttons, as 4 > 0 and 7
    // < 15; a page of 12 to 15 leaves only the previous one.
    enableButton(kPreviousPageButton, Layout::firstCameraOfPage(camera, _layout) > 0);
    enableButton(kNextPageButton,
                 Layout::lastCameraOfPage(camera, _layout, _control.GetMaxCameraCount()) < _control.GetMaxCameraCount() - 1);
}

void Zezoz2Dlg::onCameraChanged(int16_t camera) {
    if (!_initialized) {
        return;
    }
    const bool connected = _control.Connected(camera);
    // PTZ, status and voice follow the camera in live mode only. The text panel and the page
    // buttons are updated in each mode, since the new camera may lie on another page.
    if (_mode == kLiveMode) {
        refreshPtzPanel(_control.PtzAvailable(camera));
        refreshStatusPanel(connected);
        enableVoiceButton(_control.VoiceAvailable(camera));
    }
    refreshTextInPanel(connected);
    updatePageButtons();
}

void Zezoz2Dlg::onLayoutChanged(int32_t layout) {
    if (!_initialized) {
        return;
    }
    const int32_t index = layoutIndex(layout);
    // The control has already changed its layout, so only the window's own state and button
    // follow; setting the property again would just repeat it.
    if (index >= 0 && index <= 7 && index != _layout) {
        _layout = index;
        if (ImageRadioButton* button = layoutButton(index)) {
            button->setChecked(true);
        }
    }
    updatePageButtons();
}

void Zezoz2Dlg::onLiveVoiceTransmissionReady() {
    _control.invoke(kHideLoading);
    _control.ShowSignBoard(languageText("IDS_VOICE_ON"));
}

// Hides the loading sign, tells the user why the voice stopped and then releases the button. The
// box is modal, so the button stays pressed until the user has closed it.
void Zezoz2Dlg::onLiveVoiceTransmissionStopped(int32_t reason) {
    _control.invoke(kHideLoading);
    if (reason == 5) {
        _control.ShowSignBoard(languageText("IDS_VOICE_OFF"));
    } else if (const VoiceStopBox* box = voiceStopBox(reason)) {
        const std::wstring text = languageText(box->first) + L"\r\n\r\n" + languageText(box->second);
        messageBox(this, text, productName(), MB_OK | (box->warning ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
    // Whatever the reason, the button is released.
    if (isButtonChecked(kVoiceButton)) {
        checkButton(kVoiceButton, false);
    }
}

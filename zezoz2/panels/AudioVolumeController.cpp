/*
 * Runs a small pop-up with a level bar and two buttons that share the mute state, one of them
 * shown at a time. The constructor registers an empty dialog template, create() makes the window
 * from it and onInitDialog() fills it with controls from the theme. show() sets the state and
 * position without calling report(), while the user's changes arrive in windowProc and reach the
 * listener through report(). Closing or losing activation merely hides the window, so the same one
 * serves the next show().
 */
#include "zezoz2/panels/AudioVolumeController.h"

#include <algorithm>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Activation.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/LevelBar.h"

using namespace platform::ui;
using platform::gfx::Bitmap;
using platform::gfx::CPoint;
using platform::gfx::CRect;
using platform::gfx::CSize;

namespace {
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

// The template carries no controls; its size is a start value that onInitDialog() replaces when
// the theme has a background image.
DialogTemplate emptyPopup() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 120, 68);
    dialog.style = WS_POPUP;
    return dialog;
}

// The four state images lie in a row in the theme: first 1005 takes 1005 to 1008.
LnfAttributes buttonImages(int32_t first) {
    LnfAttributes attributes;
    for (int32_t key = 0; key < 4; ++key) {
        attributes.stateImages[key] = theme().getImage(first + key);
    }
    return attributes;
}
} // namespace

// The template must be registered before create() asks for it by its id.
AudioVolumeController::AudioVolumeController(IAudioVolumeListener* listener)
    : CDialog(kTemplateId), _listener(listener) {
    DialogTemplates::add(kTemplateId, emptyPopup());
}

AudioVolumeController::~AudioVolumeController() {
    Setup::getInstance()->removeListener(this);
    if (getSafeHwnd()) {
        destroyWindow();
    }
}

bool AudioVolumeController::create(CWnd* parent) {
    if (!CDialog::create(kTemplateId, parent)) {
        return false;
    }
    deliverActivation(*this);
    return true;
}

bool AudioVolumeController::onInitDialog() {
    CDialog::onInitDialog();
    const LnfLayout unmute = theme().getLayout(202), mute = theme().getLayout(201), bar = theme().getLayout(200);
    _unmute = std::make_unique<ImageButton>();
    _unmute->create(unmute.x, unmute.y, this, kUnmuteButton, buttonImages(1005));
    _mute = std::make_unique<ImageButton>();
    _mute->create(mute.x, mute.y, this, kMuteButton, buttonImages(1001));
    _tips = std::make_unique<CToolTipCtrl>();
    _tips->create(this);
    LnfAttributes colours;
    // The ids follow the bar's colour keys, not their own order: key 1 takes 105 and key 2 takes
    // 104.
    const int32_t ids[] = {103, 105, 104, 107, 106};
    for (int32_t key = 0; key < 5; ++key) {
        colours.colors[key] = theme().getColor(ids[key]);
    }
    _level = std::make_unique<VerticalLevelBar>();
    _level->create(bar.x, bar.y, bar.width, bar.height, this, kLevelBar, 0, 100, 2, 5, colours, _tips.get());
    // The window takes the picture's size and keeps its top-left corner, so the background is
    // drawn unscaled.
    if (const Bitmap* background = theme().getImage(1000)) {
        const CRect now = getWindowRect();
        moveWindow(CRect(now.left, now.top, now.left + background->getWidth(), now.top + background->getHeight()),
                   false);
    }
    _tips->addTool(_level.get(), L"");
    updateTips();
    // Removing first keeps the pop-up from being entered twice if the dialog is initialised again.
    Setup::getInstance()->removeListener(this);
    Setup::getInstance()->addListener(this);
    // Matches the initial _muted of false; from here on show() and setMuted() swap the two
    // buttons.
    _unmute->showWindow(SW_HIDE);
    return true;
}

void AudioVolumeController::updateTips() {
    for (auto [button, key] : {std::pair{_unmute.get(), "IDS_MUTE_OFF"}, std::pair{_mute.get(), "IDS_MUTE_ON"}}) {
        // WM_DESTROY releases the buttons but not _tips, so a language change after it still gets
        // here with null buttons.
        if (button) {
            // The old entry goes before the new text is added, so a button does not end up with
            // two tips.
            _tips->delTool(button);
            _tips->addTool(button, languageText(key));
        }
    }
}

void AudioVolumeController::onSetupChanged(int32_t groups) {
    if ((groups & kSetupGroupLanguage) && _tips) {
        updateTips();
    }
}

// Needs a created pop-up, since the controls are used unchecked. A volume of 130 is shown as 100
// and -5 as 0.
void AudioVolumeController::show(int32_t volume, bool muted, int32_t x, int32_t y) {
    _muted = muted;
    _level->setValue(std::clamp(volume, 0, 100));
    _level->enableWindow(!muted);
    _unmute->showWindow(muted ? SW_SHOW : SW_HIDE);
    _mute->showWindow(muted ? SW_HIDE : SW_SHOW);
    const CRect now = getWindowRect();
    moveWindow(CRect(CPoint(x, y), CSize(now.width(), now.height())), false);
    showWindow(SW_SHOW);
    // The pop-up must be the active window for a click elsewhere to deactivate it, which is what
    // hides it.
    setActiveWindow(*this);
}

// _muted is set before report() reads it. The bar is disabled but keeps its value, so unmuting
// brings back the former volume.
void AudioVolumeController::setMuted(bool muted) {
    _muted = muted;
    _level->enableWindow(!muted);
    (muted ? _mute : _unmute)->showWindow(SW_HIDE);
    (muted ? _unmute : _mute)->showWindow(SW_SHOW);
    report();
}

void AudioVolumeController::report() {
    if (_listener) {
        _listener->volumeChanged(static_cast<int16_t>(_level->getValue()), _muted);
    }
}

// Hidden, not destroyed: the controls must still exist for the next show().
void AudioVolumeController::onCancel() {
    showWindow(SW_HIDE);
}

LRESULT AudioVolumeController::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kLevelBar && header->code == LevelBar::kChangeCode) {
            report();
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        if (loWord(wParam) == kMuteButton) {
            setMuted(true);
            return 0;
        }
        if (loWord(wParam) == kUnmuteButton) {
            setMuted(false);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The default handling runs before the pop-up hides itself.
        defWindowProc(message, wParam, lParam);
        if (loWord(wParam) == WA_INACTIVE) {
            showWindow(SW_HIDE);
        }
        return 0;
    // WM_PAINT covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (auto dc = beginPaint(*this)) {
            const CRect client = getClientRect();
            if (const Bitmap* background = theme().getImage(1000)) {
                dc->drawImage(*background, client);
            } else {
                dc->fillRect(client, theme().getColor(103));
            }
        }
        return 0;
    case WM_DESTROY:
        // The child objects are released while the dialog is being destroyed; CDialog still gets
        // the message afterwards.
        _unmute.reset();
        _mute.reset();
        _level.reset();
        break;
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}

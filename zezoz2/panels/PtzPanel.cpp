/*
 * Builds the PTZ button panel from tables indexed by button number and turns button notifications
 * into WM_PTZ_COMMAND messages to the parent. The edition decides which buttons get a window and
 * where; button() hides the rest from the other methods. Clicks and holds arrive as WM_COMMAND in
 * windowProc and go through onButton, which either sends a command at once or first runs a preset
 * menu and dialog. The preset labels are shared state behind _labelMutex, and the parent is asked
 * for them before each menu opens.
 */
#include "zezoz2/panels/PtzPanel.h"

#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/Lnf.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/PtzPresetDialogs.h"
#include "zezoz2/panels/SidePanelLook.h"

using namespace platform::ui;
namespace Look = zezoz2::SidePanelLook;

namespace {
constexpr uint32_t kPtzRight = 0x200;
constexpr uint32_t kMenuButton = 310;
constexpr uint32_t kMenuStopButton = 309;
constexpr uint32_t kLastHeldButton = 301;
constexpr uint32_t kFirstFunctionButton = 304;
constexpr CPoint kNone(-1, -1);

// One button: its first image (normal, hover, pressed, disabled follow) and its place by edition.
struct ButtonEntry {
    int32_t image;
    CPoint plain;
    CPoint larch;
    CPoint divez;
    CPoint birch;
};

// Row i belongs to the button with id kFirstButton + i, so the rows must stay in step with
// kCommands and the ids in kTips. kNone in a column means that edition has no such button.
constexpr ButtonEntry kButtons[PtzPanel::kButtonCount] = {
    {333, {94, 248}, {94, 248}, {94, 248}, {87, 250}},       {337, {197, 248}, {197, 248}, {197, 248}, {211, 250}},
    {341, {145, 199}, {145, 199}, {145, 199}, {147, 189}},   {345, {145, 299}, {145, 299}, {145, 299}, {147, 315}},
    {349, {105, 208}, {105, 208}, {105, 208}, {105, 208}},   {353, {105, 289}, {105, 289}, {105, 289}, {105, 295}},
    {357, {186, 208}, {186, 208}, {186, 208}, {192, 208}},   {361, {186, 289}, {186, 289}, {186, 289}, {192, 295}},
    {321, {183, 348}, {183, 348}, {183, 348}, {183, 348}},   {317, {91, 348}, {91, 348}, {91, 348}, {91, 348}},
    {317, {91, 386}, {91, 386}, {91, 386}, {91, 386}},       {321, {183, 386}, {183, 386}, {183, 386}, {183, 386}},
    {317, kNone, kNone, {91, 424}, kNone},                   {321, kNone, kNone, {183, 424}, kNone},
    {325, {109, 424}, {109, 424}, {109, 462}, {109, 424}},   {329, {165, 424}, {165, 424}, {165, 462}, {165, 424}},
    {377, kNone, {9, 126}, {9, 126}, kNone},                 {381, kNone, {83, 126}, {83, 126}, kNone},
    {385, kNone, {157, 126}, {157, 126}, kNone},             {389, kNone, {231, 126}, {231, 126}, kNone},
    {425, kNone, {9, 151}, kNone, kNone},                    {429, kNone, {83, 151}, kNone, kNone},
    {421, kNone, {128, 232}, {128, 232}, kNone},
};

// The tip of every button but the eight moves, whose arrows say what they do.
constexpr struct {
    uint32_t id;
    const char* key;
} kTips[] = {
    {296, "IDS_ZOOM_IN"},      {297, "IDS_ZOOM_OUT"},      {298, "IDS_FOCUS_NEAR"},    {299, "IDS_FOCUS_FAR"},
    {300, "IDS_IRIS_CLOSE"},   {301, "IDS_IRIS_OPEN"},     {302, "IDS_SET_PRESET"},    {303, "IDS_MOVE_TO_PRESET"},
    {304, "IDS_AUTO_PAN"},     {305, "IDS_PATTERN"},       {306, "IDS_TOUR"},          {307, "IDS_AUTO_OFF"},
    {308, "IDS_PTZ_MENU_ON"},  {309, "IDS_PTZ_MENU_STOP"}, {310, "IDS_PTZ_MENU"},
};

// Not a plain count: index 12 gives 13 and index 13 gives 12. The last three buttons share 24, and
// onButton adds kStop for the menu stop button.
constexpr uint16_t kCommands[PtzPanel::kButtonCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                        13, 12, 14, 15, 16, 20, 18, 23, 24, 24, 24};

// The order in which the buttons get their windows.
constexpr int32_t kCreationOrder[PtzPanel::kButtonCount] = {0,  1,  2,  3,  4,  6,  5,  7,  9,  8,  10, 11,
                                                            12, 13, 14, 15, 16, 17, 18, 19, 22, 20, 21};

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

int32_t editionCode() {
    return OemIdentifier::getInstance()->getCode();
}

bool userMayMove() {
    return Authorizer::getInstance()->user().hasRight(kPtzRight);
}
} // namespace

// Starts with kLabelCount empty labels, so the preset menu has numbered lines even before
// setPresetLabels is called.
PtzPanel::PtzPanel() : _labels(kLabelCount) {}

PtzPanel::~PtzPanel() {
    Setup::getInstance()->removeListener(this);
    destroyButtons();
}

// The 0 for an index out of range is also the command of button 0, so callers must check the range
// themselves, as windowProc does before onButton.
uint16_t PtzPanel::ptzCommandOfButton(int32_t index) {
    return index >= 0 && index < kButtonCount ? kCommands[index] : 0;
}

// Editions without a column of their own use the plain one. For example, index 12 is at (91, 424)
// for kOemDIVEZ11 but has no place for kOemLARCH.
std::optional<CPoint> PtzPanel::buttonPlace(int32_t index, int32_t edition) {
    if (index < 0 || index >= kButtonCount) {
        return std::nullopt;
    }
    const ButtonEntry& entry = kButtons[index];
    const CPoint place = edition == kOemLARCH ? entry.larch : edition == kOemDIVEZ11 ? entry.divez
                         : edition == kOemBIRCH ? entry.birch : entry.plain;
    if (place == kNone) {
        return std::nullopt;
    }
    return place;
}

void PtzPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent) {
    _menuAttributes = Look::menuAttributes();
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                 CRect(x, y, x + width, y + height), parent, kControlId);
    // The buttons need their windows before updateTips, because button() returns null for one
    // without a window and its tip would be skipped.
    createButtons();
    _tips = Look::makeTooltips(*this);
    updateTips();
    // Removing first keeps a single registration if create is called again.
    Setup::getInstance()->removeListener(this);
    Setup::getInstance()->addListener(this);
    _created = true;
}

void PtzPanel::createButtons() {
    for (auto& button : _buttons) {
        // Each slot gets an object, but only buttons with a place in this edition get a window
        // below. Code elsewhere therefore tests the window handle as well as the pointer.
        button = std::make_unique<PtzButton>();
    }
    const int32_t edition = editionCode();
    for (int32_t index : kCreationOrder) {
        const std::optional<CPoint> place = buttonPlace(index, edition);
        if (!place) {
            continue;
        }
        LnfAttributes attributes;
        for (int32_t key = 0; key < 4; ++key) {
            // The four states are consecutive images: button 0 takes 333 to 336.
            attributes.stateImages[key] = theme().getImage(kButtons[index].image + key);
        }
        _buttons[index]->create(place->x, place->y, this, kFirstButton + static_cast<uint32_t>(index), attributes);
    }
    // The same upper bound as in onButton, which turns hold notifications into commands only up to
    // kLastHeldButton.
    for (uint32_t id = kFirstButton; id <= kLastHeldButton; ++id) {
        if (PtzButton* held = button(id)) {
            held->setRepeatInterval(kRepeatInterval);
        }
    }
    for (uint32_t id : {kSetPresetButton, kMovePresetButton}) {
        if (PtzButton* preset = button(id)) {
            preset->setClickOnPress(true);
        }
    }
}

void PtzPanel::destroyButtons() {
    for (auto& button : _buttons) {
        if (button && button->getSafeHwnd()) {
            button->destroyWindow();
        }
        button.reset();
    }
}

// Null for an id out of range and for a button this edition leaves out, so callers can loop over
// all ids and skip the nulls.
PtzButton* PtzPanel::button(uint32_t id) const {
    if (id < kFirstButton || id >= kFirstButton + kButtonCount) {
        return nullptr;
    }
    PtzButton* found = _buttons[id - kFirstButton].get();
    return found && found->getSafeHwnd() ? found : nullptr;
}

void PtzPanel::updateTips() {
    if (!_tips) {
        return;
    }
    for (const auto& tip : kTips) {
        if (PtzButton* control = button(tip.id)) {
            // Also run after a language change, so the old tip is taken off before the new text is
            // added.
            _tips->delTool(control);
            _tips->addTool(control, languageText(tip.key));
        }
    }
}

void PtzPanel::onSetupChanged(int32_t groups) {
    if (groups & kSetupGroupLanguage) {
        updateTips();
    }
}

void PtzPanel::setSiteInfo(const LiveSiteInfo& info) {
    _info = info;
    invalidate(false);
}

// Empties the label texts but keeps their number, so the preset menu keeps its numbered lines.
// Nothing is repainted here; setPtzEnabled sees to that.
void PtzPanel::clearSiteInfo() {
    _info.clear();
    MutexLock lock(_labelMutex);
    for (std::wstring& label : _labels) {
        label.clear();
    }
}

// Works in two ways. For kOemLARCH with a site name or address, the panel itself stays enabled and
// each button is set on its own; otherwise the whole panel is switched and WM_ENABLE carries the
// state to the buttons.
void PtzPanel::setPtzEnabled(bool enabled) {
    const bool larch = editionCode() == kOemLARCH;
    if (larch && (!_info.siteName.empty() || !_info.address.empty())) {
        if (!isWindowEnabled()) {
            // This comes before the loop because the WM_ENABLE it causes enables all the buttons,
            // which would undo the individual states.
            enableWindow(true);
        }
        for (int32_t index = 0; index < kButtonCount; ++index) {
            PtzButton* control = button(kFirstButton + static_cast<uint32_t>(index));
            if (!control) {
                continue;
            }
            const uint32_t id = kFirstButton + static_cast<uint32_t>(index);
            if (enabled) {
                control->enableWindow(!(id == kMenuButton && (_info.ptzModel == 32 || _info.ptzModel == 23)));
            } else {
                // Moving and the recorder's menu stay open to a controllable camera, for a user with the right.
                const bool open = (id <= 295 || id == 308 || id == kMenuButton) && _info.controllable == 1 &&
                                  userMayMove();
                control->enableWindow(open);
            }
        }
        return;
    }
    // kOemLARCH gets here only with both site name and address empty, so what is left of the info
    // is cleared even when enabling.
    if (!enabled || larch) {
        clearSiteInfo();
    }
    const bool before = isWindowEnabled();
    enableWindow(enabled);
    // Windows sends WM_ENABLE only when the state changes, so without this the cleared site lines
    // could stay on screen.
    if (before == enabled) {
        invalidate(false);
    }
}

void PtzPanel::setPresetLabels(const std::vector<std::wstring>& labels) {
    MutexLock lock(_labelMutex);
    _labels = labels;
}

std::vector<std::wstring> PtzPanel::presetLabels() const {
    MutexLock lock(_labelMutex);
    // Returns a copy made under the lock, so the caller can use it without holding the mutex.
    return _labels;
}

// Item texts count from 1 while item ids count from 0: a label "Gate" at index 4 reads "5.Gate"
// and has id 4. The "..." item is added only for moving, with kMorePresets as its id.
void PtzPanel::fillPresetMenu(PopupMenu& menu, bool forSetting) {
    MutexLock lock(_labelMutex);
    menu.removeAllItems();
    for (size_t i = 0; i < _labels.size(); ++i) {
        const std::wstring text = std::to_wstring(i + 1) + L"." + _labels[i];
        menu.appendItem(text.c_str(), static_cast<int32_t>(i));
    }
    const int32_t edition = editionCode();
    if (!forSetting && (edition == kOemDIVEZ11_Willow || edition == kOemDIVEZ11)) {
        menu.appendItem(L"...", kMorePresets);
    }
}

LRESULT PtzPanel::sendToParent(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CWnd* parent = getParent();
    return parent && parent->getSafeHwnd() ? sendMessage(parent->getSafeHwnd(), message, wParam, lParam) : 0;
}

int32_t PtzPanel::presetMenuMinimumWidth() const {
    // Wide enough for the language's name of the last preset, before the recorder's labels arrive.
    std::wstring widest = languageText("IDS_PTZ_PRESET_WITH_ID");
    if (const size_t at = widest.find(L"%d"); at != std::wstring::npos) {
        widest.replace(at, 2, L"255");
    }
    const Font* font = _menuAttributes.getFont(9);
    return font ? static_cast<int32_t>(platform::gfx::measureString(widest, *font).width) + 10 : 0;
}

// Returns the chosen zero-based index, kMorePresets for "...", or -1 if the button has no window
// or nothing was chosen. The labels are requested with a synchronous send, so those the parent
// sets while handling it are already in the menu.
int32_t PtzPanel::choosePreset(uint32_t buttonId, bool forSetting) {
    sendToParent(WM_PRESET_LABELS, 0, 0);
    PtzButton* control = button(buttonId);
    if (!control) {
        return -1;
    }
    const CRect place = control->getWindowRect();
    PopupMenu menu(_menuAttributes);
    fillPresetMenu(menu, forSetting);
    menu.setMinimumWidth(presetMenuMinimumWidth());
    const int32_t position = menu.trackPopup(place.left, place.top, 0x20, editionCode() != kOemLARCH);
    // The menu's answer is a position, so the item is looked up by position to get its id.
    const PopupMenuItem* item = position < 0 ? nullptr : menu.findItem(position, true);
    return item ? item->id : -1;
}

void PtzPanel::setPreset() {
    const int32_t index = choosePreset(kSetPresetButton, true);
    std::wstring label;
    {
        // The range is checked under the same lock as the read, since the labels may have been
        // replaced while the menu was open. The block ends before the modal dialog, so the mutex
        // isn't held while the user types.
        MutexLock lock(_labelMutex);
        if (index < 0 || index >= static_cast<int32_t>(_labels.size())) {
            return;
        }
        label = _labels[static_cast<size_t>(index)];
    }
    PtzPresetLabelDialog dialog(this, index, label);
    if (dialog.doModal() != IDOK) {
        return;
    }
    const std::wstring edited = dialog.getLabel();
    // The high word carries the index and the low word the command: index 4 gives 0x40000 |
    // kSetPreset. The text pointer is valid only during this send, so a parent that needs it later
    // has to copy it.
    sendToParent(WM_PTZ_COMMAND, (static_cast<WPARAM>(index) << 16) | kSetPreset,
                 reinterpret_cast<LPARAM>(edited.c_str()));
}

void PtzPanel::moveToPreset() {
    int32_t index = choosePreset(kMovePresetButton, false);
    if (index < 0) {
        return;
    }
    if (index == kMorePresets) {
        CGotoPresetDialog dialog(this, false);
        if (dialog.doModal() != IDOK) {
            return;
        }
        // The dialog's number counts from 1 and the command's index from 0, so 5 is sent as 4,
        // just as from the menu.
        index = dialog.getPreset() - 1;
    }
    sendToParent(WM_PTZ_COMMAND, (static_cast<WPARAM>(index) << 16) | kMovePreset, 0);
}

// Up to kLastHeldButton, a hold sends kContinue + command and later kStop + command, while a short
// press sends the bare command. The remaining buttons react to clicks only, and the two preset
// buttons use their own commands instead of the table's.
void PtzPanel::onButton(uint32_t id, uint16_t code) {
    const uint16_t command = ptzCommandOfButton(static_cast<int32_t>(id - kFirstButton));
    if (id <= kLastHeldButton) {
        switch (code) {
        case PtzButton::kHeld: sendToParent(WM_PTZ_COMMAND, kContinue + command, 0); break;
        case PtzButton::kHoldEnded: sendToParent(WM_PTZ_COMMAND, kStop + command, 0); break;
        case BN_CLICKED: sendToParent(WM_PTZ_COMMAND, command, 0); break;
        default: break;
        }
        return;
    }
    if (code != BN_CLICKED) {
        return;
    }
    if (id == kSetPresetButton) {
        setPreset();
    } else if (id == kMovePresetButton) {
        moveToPreset();
    } else if (id >= kFirstFunctionButton) {
        sendToParent(WM_PTZ_COMMAND, command + (id == kMenuStopButton ? kStop : 0), 0);
    }
}

void PtzPanel::paint(CDC* dc) {
    const CRect client = getClientRect();
    Look::paintBackground(*dc, client);
    if (const Bitmap* image = theme().getImage(316)) {
        dc->drawImage(*image, CRect(CPoint(1, 184), CSize(image->getWidth(), image->getHeight())));
    }
    Look::paintInfoLines(*dc, {"IDS_SITE", "IDS_ADDRESS", "IDS_DESCRIPTION", "IDS_CAMERA"},
                         {_info.siteName, _info.address, _info.description, _info.cameraTitle});
    // The buttons are drawn last and into the same device context, so they lie over the background
    // picture.
    for (const auto& control : _buttons) {
        if (control && control->getSafeHwnd()) {
            paintChild(*dc, control.get());
        }
    }
}

LRESULT PtzPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: onBufferedPaint(); return 0;
    // Reports the background as erased, because paint fills it itself; a separate erase would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_COMMAND: {
        const uint32_t id = loWord(wParam);
        if (id >= kFirstButton && id < kFirstButton + kButtonCount) {
            onButton(id, hiWord(wParam));
            return 0;
        }
        break;
    }
    case WM_ENABLE: {
        const LRESULT result = onEnable(wParam, lParam);
        // Disabling a parent window doesn't send WM_ENABLE to its children, so the state is passed
        // on for them to look disabled too. This overwrites any individual button states.
        for (const auto& control : _buttons) {
            if (control && control->getSafeHwnd()) {
                control->enableWindow(wParam != 0);
            }
        }
        return result;
    }
    case WM_DESTROY:
        // The button windows are destroyed while the panel's window still exists. The pointers are
        // reset as well, so the destructor's later call finds nothing to do.
        destroyButtons();
        break;
    default: break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}

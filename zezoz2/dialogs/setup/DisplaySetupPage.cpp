/*
 * Shows the display settings, lets the user change them and stores them as one batch. onInitDialog
 * fills the lists first and then calls loadSettings, which copies the stored values into the
 * controls; loadDefaults does the same with the defaults and stores nothing. The date and time
 * drawing values have no controls on the page: they wait in members, are edited through onOsd and
 * are written by saveSettings with the rest. Controls an edition does not offer are hidden but
 * still loaded and saved, so their values survive.
 */
#include "zezoz2/dialogs/setup/DisplaySetupPage.h"

#include "appdata/Setup.h"
#include "appdata/SetupDefaults.h"
#include "appdata/SetupKeys.h"
#include "appdata/SetupLimits.h"
#include "basekit/CalendarFormat.h"
#include "basekit/DateTime.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/setup/DateTimeOSDSetupDialog.h"
#include "zezoz2/dialogs/setup/FontSizeField.h"

using namespace platform::ui;

namespace {
// Draw modes are positions in the draw mode list as onInitDialog fills it: 0 GDI, 1 D2D, 2 D3D.
// The position is also the stored value, so the order of the addString calls must not change.
constexpr int32_t kDefaultDrawMode = 1;
constexpr int32_t kHardwareDrawMode = 2;
constexpr int32_t kDefaultFontSize = setupLimit(kSetupDateTimeFontSize).fixedDefault;
constexpr int32_t kDefaultPosition = setupLimit(kSetupDateTimePosition).fixedDefault;
// Sizes count from 0, hence the one added to the upper limit. The template has three tree font
// buttons and onInitDialog three labels, so the limit must not exceed 2 unless both grow.
constexpr int32_t kTreeFontSizes = setupLimit(kSetupTreeFontSize).high + 1;

// A key's place in this table is the value stored under kSetupDateFormat and the index given to
// AppConstants::getDateFormat; 4, for example, is IDS_MM_DD_YYYY_DOT. Reordering the keys would
// change the meaning of stored settings.
constexpr const char* kDateFormatKeys[] = {
    "IDS_YYYY_MM_DD_HYPHEN", "IDS_YYYY_MM_DD_DOT", "IDS_YYYY_MM_DD_SLASH",
    "IDS_MM_DD_YYYY_HYPHEN", "IDS_MM_DD_YYYY_DOT", "IDS_MM_DD_YYYY_SLASH",
    "IDS_DD_MM_YYYY_HYPHEN", "IDS_DD_MM_YYYY_DOT", "IDS_DD_MM_YYYY_SLASH",
};

// The texts are empty because onInitDialog sets them in the current language. The overlay box
// shares its place with the draw mode list, which works because onInitDialog hides that box.
DialogTemplate displayTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 330, 215);
    page.style = WS_CHILD;
    const uint32_t check = BS_AUTOCHECKBOX | WS_TABSTOP;
    const uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const uint32_t label = SS_RIGHT;
    using P = DisplaySetupPage;
    // The rows start at the top of the page, in their designed order and spacing.
    page.items = {
        {L"BUTTON", L"", P::kAspectRatioCheck, dialogUnits(106, 7, 174, 10), check},
        {L"BUTTON", L"", P::kAlphaBlendingCheck, dialogUnits(106, 19, 174, 10), check},
        {L"BUTTON", L"", P::kAccelerationCheck, dialogUnits(106, 31, 174, 10), check},
        {L"BUTTON", L"", P::kOverlayCheck, dialogUnits(116, 43, 89, 10), check},
        {L"STATIC", L"", P::kDrawModeLabel, dialogUnits(0, 41, 100, 12), label},
        {L"COMBOBOX", L"", P::kDrawModeList, dialogUnits(106, 40, 100, 134), list},
        {L"BUTTON", L"", P::kHwDecodingCheck, dialogUnits(209, 41, 130, 10), check},
        {L"STATIC", L"", P::kLanguageLabel, dialogUnits(0, 63, 100, 12), label},
        {L"COMBOBOX", L"", P::kLanguageList, dialogUnits(106, 63, 100, 134), list},
        {L"STATIC", L"", P::kDateTimeLabel, dialogUnits(0, 85, 100, 12), label},
        {L"COMBOBOX", L"", P::kDateFormatList, dialogUnits(106, 85, 100, 112), list},
        {L"COMBOBOX", L"", P::kTimeFormatList, dialogUnits(209, 85, 71, 112), list},
        {L"EDIT", L"", P::kPreview, dialogUnits(106, 100, 174, 12), ES_READONLY | ES_CENTER | WS_BORDER},
        {L"BUTTON", L"", P::kOsdButton, dialogUnits(282, 84, 40, 14), WS_TABSTOP},
        {L"STATIC", L"", P::kTitleSizeLabel, dialogUnits(0, 119, 100, 12), label},
        {L"COMBOBOX", L"", P::kTitleSizeCombo, dialogUnits(106, 119, 100, 112),
         CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {L"STATIC", L"", P::kTreeFontLabel, dialogUnits(0, 138, 100, 12), label},
        {L"BUTTON", L"", P::kFirstTreeFont, dialogUnits(106, 140, 42, 10),
         BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {L"BUTTON", L"", P::kFirstTreeFont + 1, dialogUnits(154, 140, 42, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", P::kFirstTreeFont + 2, dialogUnits(202, 140, 42, 10), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"", P::kShowAddressCheck, dialogUnits(106, 154, 174, 10), check | WS_GROUP},
    };
    return page;
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

} // namespace

DisplaySetupPage::DisplaySetupPage() {
    DialogTemplates::add(kTemplateId, displayTemplate());
}

bool DisplaySetupPage::isChecked(uint32_t id) const {
    return static_cast<CButton*>(getDlgItem(id))->getCheck() == BST_CHECKED;
}

void DisplaySetupPage::setCheck(uint32_t id, bool checked) {
    static_cast<CButton*>(getDlgItem(id))->setCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

int32_t DisplaySetupPage::selection(uint32_t id) const {
    return static_cast<CComboBox*>(getDlgItem(id))->getCurSel();
}

// Selects the index if the list has it, else the fallback, which is not checked itself. In an
// edition without hardware acceleration the draw mode list has two entries, so a stored 2 falls
// back to 1, and the next save stores that 1.
void DisplaySetupPage::select(uint32_t id, int32_t index, int32_t fallback) {
    auto& list = *static_cast<CComboBox*>(getDlgItem(id));
    list.setCurSel(index >= 0 && index < list.getCount() ? index : fallback);
}

bool DisplaySetupPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    const Oem& oem = edition();
    const int32_t code = OemIdentifier::getInstance()->getCode();
    setDlgItemText(kAspectRatioCheck, languageText("IDS_MAINTAIN_ASPECT_RATIO"));
    setDlgItemText(kAlphaBlendingCheck, languageText("IDS_USE_ALPHABLENDING"));
    setDlgItemText(kAccelerationCheck, languageText("IDS_VIDEO_ACCELERATION"));
    setDlgItemText(kOverlayCheck, languageText("IDS_OVERLAY"));
    // Both boxes are hidden in every edition, but loadSettings still sets them and saveSettings
    // still reads them, so they carry the stored values through.
    getDlgItem(kAccelerationCheck)->showWindow(SW_HIDE);
    getDlgItem(kOverlayCheck)->showWindow(SW_HIDE);
    setDlgItemText(kDrawModeLabel, languageText("IDS_DRAWMODE"));
    auto& drawModes = *static_cast<CComboBox*>(getDlgItem(kDrawModeList));
    drawModes.addString(languageText("IDS_DRAWMODE_GDI"));
    drawModes.addString(languageText("IDS_DRAWMODE_D2D"));
    if (oem.hasHardwareAcceleration()) {
        drawModes.addString(languageText("IDS_DRAWMODE_D3D"));
        setDlgItemText(kHwDecodingCheck, languageText("IDS_USE_HWDECODING"));
    } else {
        getDlgItem(kHwDecodingCheck)->showWindow(SW_HIDE);
    }

    setDlgItemText(kLanguageLabel, languageText("IDS_LANGUAGE"));
    auto& languages = *static_cast<CComboBox*>(getDlgItem(kLanguageList));
    for (const auto& [languageId, name] : LanguageIdentifier::getInstance()->getDescriptions()) {
        const int entry = languages.addString(name);
        // The entry's position says nothing about the language, so the id travels as item data;
        // selectLanguage and saveSettings read it back from there.
        languages.setItemData(entry, static_cast<uintptr_t>(languageId));
    }

    setDlgItemText(kDateTimeLabel, languageText("IDS_DATE_TIME_FORMAT"));
    auto& dates = *static_cast<CComboBox*>(getDlgItem(kDateFormatList));
    for (const char* key : kDateFormatKeys) {
        dates.addString(languageText(key));
    }
    auto& times = *static_cast<CComboBox*>(getDlgItem(kTimeFormatList));
    times.addString(languageText("IDS_12_HOURS"));
    times.addString(languageText("IDS_24_HOURS"));
    setDlgItemText(kOsdButton, languageText("IDS_OSD") + L"...");
    if (code == kOemBIRCH) {
        getDlgItem(kOsdButton)->showWindow(SW_HIDE);
    }
    FontSizeField::fill(*static_cast<CComboBox*>(getDlgItem(kTitleSizeCombo)));

    // The lists must be filled by now: select compares the index with the number of entries, and
    // with an empty list it would turn to the fallback, which would select nothing either.
    loadSettings();

    setDlgItemText(kTitleSizeLabel, languageText("IDS_TITLE_SIZE"));
    // The size box is hidden except for this one code, yet saveSettings reads it for every
    // edition, so it has to be filled and loaded regardless.
    if (code != kOemLARCH) {
        getDlgItem(kTitleSizeLabel)->showWindow(SW_HIDE);
        getDlgItem(kTitleSizeCombo)->showWindow(SW_HIDE);
    }
    setDlgItemText(kTreeFontLabel, languageText("IDS_TREEFONT_SIZE"));
    const char* treeKeys[] = {"IDS_TREEFONT_SIZE1", "IDS_TREEFONT_SIZE2", "IDS_TREEFONT_SIZE3"};
    for (int32_t size = 0; size < kTreeFontSizes; ++size) {
        setDlgItemText(kFirstTreeFont + static_cast<uint32_t>(size), languageText(treeKeys[size]));
    }
    if (!oem.hasTreeFontSizeOption()) {
        for (uint32_t id : {kTreeFontLabel, kFirstTreeFont, kFirstTreeFont + 1, kFirstTreeFont + 2}) {
            getDlgItem(id)->showWindow(SW_HIDE);
        }
    }
    setDlgItemText(kShowAddressCheck, languageText("IDS_SHOWADDR_CHECK"));
    if (!oem.hasShowAddressOption()) {
        getDlgItem(kShowAddressCheck)->showWindow(SW_HIDE);
    }
    return true;
}

// These notifications come from the user's actions. Setting a check or a selection from code sends
// none, which is why loadSettings and loadDefaults call enableOverlay, enableHwDecoding and
// updatePreview themselves.
LRESULT DisplaySetupPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const uint32_t id = loWord(wParam);
        const uint16_t code = hiWord(wParam);
        if (code == BN_CLICKED && id == kAccelerationCheck) {
            enableOverlay();
            return 0;
        }
        if (code == BN_CLICKED && id == kOsdButton) {
            onOsd();
            return 0;
        }
        if (code == CBN_SELCHANGE && id == kDrawModeList) {
            enableHwDecoding();
            return 0;
        }
        if (code == CBN_SELCHANGE && (id == kDateFormatList || id == kTimeFormatList)) {
            updatePreview();
            return 0;
        }
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}

void DisplaySetupPage::enableOverlay() {
    getDlgItem(kOverlayCheck)->enableWindow(isChecked(kAccelerationCheck));
}

void DisplaySetupPage::enableHwDecoding() {
    // Only the D3D entry enables the box. Disabling it leaves its check mark, so saveSettings
    // stores the mark whatever the draw mode is.
    getDlgItem(kHwDecodingCheck)->enableWindow(selection(kDrawModeList) == kHardwareDrawMode);
}

void DisplaySetupPage::updatePreview() {
    const AppConstants& constants = *AppConstants::getInstance();
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const DateTime now = DateTime::now();
    const std::string text = formatDate(constants.getDateFormat(selection(kDateFormatList)), now.getDate()) +
                             "  " +
                             formatTime(constants.getTimeFormat(selection(kTimeFormatList)), now.getTime());
    setDlgItemText(kPreview, platform::sys::ansiToWide(text));
}

// Looks for the entry with this id and notes the default language's entry on the way, for an id
// that is not listed. If neither is there, the selection is cleared with -1, and saveSettings then
// stores the default language.
void DisplaySetupPage::selectLanguage(int32_t languageId) {
    auto& languages = *static_cast<CComboBox*>(getDlgItem(kLanguageList));
    int32_t fallback = -1;
    for (int entry = 0; entry < languages.getCount(); ++entry) {
        const auto id = static_cast<int32_t>(languages.getItemData(entry));
        if (id == languageId) {
            languages.setCurSel(entry);
            return;
        }
        if (id == SetupDefaults::language()) {
            fallback = entry;
        }
    }
    languages.setCurSel(fallback);
}

void DisplaySetupPage::showTreeFontSize() {
    for (int32_t size = 0; size < kTreeFontSizes; ++size) {
        setCheck(kFirstTreeFont + static_cast<uint32_t>(size), size == _treeFontSize);
    }
}

// Each dependent step follows the controls it reads: enableOverlay after the acceleration box,
// enableHwDecoding after the draw mode, updatePreview after both format lists.
void DisplaySetupPage::loadSettings() {
    Setup& setup = *Setup::getInstance();
    setCheck(kAspectRatioCheck, setup.getBool(kSetupAspectRatio, true));
    setCheck(kAlphaBlendingCheck, setup.getBool(kSetupAlphaBlending, true));
    setCheck(kAccelerationCheck, setup.getBool(kSetupVideoAcceleration, true));
    setCheck(kOverlayCheck, setup.getBool(kSetupVideoOverlay, true));
    enableOverlay();
    select(kDrawModeList, setup.getInt(kSetupVideoDrawMode, kDefaultDrawMode), kDefaultDrawMode);
    setCheck(kHwDecodingCheck, setup.getInt(kSetupHwaccel, 0) != 0);
    enableHwDecoding();
    selectLanguage(setup.getInt(kSetupLanguage, SetupDefaults::language()));
    select(kDateFormatList, setup.getInt(kSetupDateFormat, SetupDefaults::dateFormat()), SetupDefaults::dateFormat());
    select(kTimeFormatList, setup.getInt(kSetupTimeFormat, SetupDefaults::timeFormat()), SetupDefaults::timeFormat());
    updatePreview();
    // A stored value outside its limits shows, and is saved as, the key's default.
    _dateTimeFontSize = readLimited(setup, kSetupDateTimeFontSize);
    _dateTimePosition = readLimited(setup, kSetupDateTimePosition);
    // -1 has all bits set, so with nothing stored the date and time count as visible.
    _osdVisibilityMask = setup.getInt(kSetupOsdVisibilityMask, -1);
    _titleFontSize = readLimited(setup, kSetupTitleFontSize);
    _treeFontSize = readLimited(setup, kSetupTreeFontSize);
    setCheck(kShowAddressCheck, setup.getBool(kSetupShowAddressTreeSite, true));
    setDlgItemText(kTitleSizeCombo, std::to_wstring(_titleFontSize));
    showTreeFontSize();
}

// Changes the controls and the members but not the stored settings; the defaults take effect when
// saveSettings runs, and until then loadSettings can bring the stored values back.
void DisplaySetupPage::loadDefaults() {
    for (uint32_t id : {kAspectRatioCheck, kAlphaBlendingCheck, kAccelerationCheck, kOverlayCheck}) {
        setCheck(id, true);
    }
    enableOverlay();
    select(kDrawModeList, kDefaultDrawMode, kDefaultDrawMode);
    setCheck(kHwDecodingCheck, false);
    enableHwDecoding();
    selectLanguage(SetupDefaults::language());
    select(kDateFormatList, SetupDefaults::dateFormat(), 0);
    select(kTimeFormatList, SetupDefaults::timeFormat(), 0);
    updatePreview();
    select(kTitleSizeCombo, 0, 0);
    _dateTimeFontSize = kDefaultFontSize;
    _dateTimePosition = kDefaultPosition;
    _osdVisibilityMask = -1;
    _titleFontSize = kDefaultFontSize;
    _treeFontSize = 0;
    showTreeFontSize();
    setCheck(kShowAddressCheck, true);
}

// Reads the title size first, because it is the one input that can be refused: false is returned
// before a member or a setting has changed. Otherwise it gathers the values, announces a needed
// restart, stores everything and switches the language last.
bool DisplaySetupPage::saveSettings() {
    int32_t titleSize = 0;
    if (!FontSizeField::read(*this, *static_cast<CComboBox*>(getDlgItem(kTitleSizeCombo)), titleSize)) {
        return false;
    }
    _titleFontSize = titleSize;
    // If no size button is checked, the loaded size is kept.
    for (int32_t size = 0; size < kTreeFontSizes; ++size) {
        if (isChecked(kFirstTreeFont + static_cast<uint32_t>(size))) {
            _treeFontSize = size;
        }
    }
    const bool acceleration = isChecked(kAccelerationCheck);
    const bool overlay = isChecked(kOverlayCheck);
    const int32_t drawMode = selection(kDrawModeList);
    auto& languages = *static_cast<CComboBox*>(getDlgItem(kLanguageList));
    const int32_t languageEntry = languages.getCurSel();
    // getItemData needs a valid entry, so a cleared selection is turned into the default language
    // here.
    const int32_t language = languageEntry >= 0 ? static_cast<int32_t>(languages.getItemData(languageEntry))
                                                : SetupDefaults::language();

    Setup& setup = *Setup::getInstance();
    // The comparison has to come before the batch, as afterwards the stored values would equal the
    // new ones. It uses the same defaults as loadSettings, so an untouched page with nothing
    // stored brings no message. The message only informs; saving goes on after it.
    if (acceleration != setup.getBool(kSetupVideoAcceleration, true) ||
        overlay != setup.getBool(kSetupVideoOverlay, true) ||
        drawMode != setup.getInt(kSetupVideoDrawMode, kDefaultDrawMode)) {
        messageBox(this, languageText("IDS_SETUP_NEED_TO_RESTART"), productName(), MB_OK | MB_ICONINFORMATION);
    }
    {
        // The keys are written through one batch and committed together under the display group.
        // The scope ends the batch before the language listeners are called below.
        SetupBatch batch(setup);
        SetupDatabase& store = batch.database();
        store.setBool(kSetupAspectRatio, isChecked(kAspectRatioCheck));
        store.setBool(kSetupAlphaBlending, isChecked(kAlphaBlendingCheck));
        store.setBool(kSetupVideoAcceleration, acceleration);
        store.setBool(kSetupVideoOverlay, overlay);
        store.setInt(kSetupVideoDrawMode, drawMode);
        store.setInt(kSetupHwaccel, isChecked(kHwDecodingCheck) ? 1 : 0);
        store.setInt(kSetupLanguage, language);
        store.setInt(kSetupDateFormat, selection(kDateFormatList));
        store.setInt(kSetupTimeFormat, selection(kTimeFormatList));
        store.setInt(kSetupDateTimeFontSize, _dateTimeFontSize);
        store.setInt(kSetupDateTimePosition, _dateTimePosition);
        store.setInt(kSetupOsdVisibilityMask, _osdVisibilityMask);
        store.setInt(kSetupTitleFontSize, _titleFontSize);
        store.setInt(kSetupTreeFontSize, _treeFontSize);
        store.setBool(kSetupShowAddressTreeSite, isChecked(kShowAddressCheck));
        batch.commit(kSetupGroupDisplay);
    }
    // Compares with the language in use, not with the stored one. The identifier and the fonts are
    // switched before the listeners hear of it, so a listener that asks for either finds the new
    // language.
    if (language != LanguageIdentifier::getInstance()->getCurrentLanguage()) {
        LanguageIdentifier::getInstance()->setLanguage(language);
        FontFactory::getInstance()->setLanguage(language);
        setup.notifyListeners(kSetupGroupLanguage);
    }
    return true;
}

void DisplaySetupPage::onOsd() {
    DateTimeOSDSetupDialog dialog(this);
    dialog.fontSize = _dateTimeFontSize;
    dialog.position = _dateTimePosition;
    // The mask holds what is visible while the dialog asks what to hide, so the bit is inverted on
    // the way in and again on the way out.
    dialog.hide = (_osdVisibilityMask & kDateTimeBit) == 0;
    if (dialog.doModal() != IDOK) {
        return;
    }
    // The results stay in the members until saveSettings writes them, so closing the settings
    // without saving drops them.
    _dateTimeFontSize = dialog.fontSize;
    _dateTimePosition = dialog.position;
    // Only kDateTimeBit changes and the other bits keep their state. From -1, hiding clears that
    // bit alone, and showing again gives -1.
    _osdVisibilityMask = dialog.hide ? (_osdVisibilityMask & ~kDateTimeBit) : (_osdVisibilityMask | kDateTimeBit);
}

/*
 * Shows and edits the system tab: the product and version texts, automatic reconnection, the
 * secondary monitor choice and the event pop-up duration. onInitDialog fills the fixed texts and
 * the monitor list, then calls loadSettings to copy stored values into the controls. From then on
 * the controls hold the edited state; loadDefaults changes just them, and saveSettings checks the
 * duration and writes all three values back in one batch. The number of monitors and the edition
 * decide which controls can be used or seen.
 */
#include "zezoz2/dialogs/setup/SystemSetupPage.h"

#include <cwchar>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SetupLimits.h"
#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "uikit/MultiMonitor.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"

using namespace platform::ui;

namespace {
using P = SystemSetupPage;
// One limit record supplies the range label, the warning text, the default and the check in
// saveSettings, so what the user is told and what is accepted stay the same.
constexpr const SetupLimit& kDuration = setupLimit(kSetupEventPopupDuration);

// The texts here are placeholders that onInitDialog replaces, including the "(5 ~ 3600)" range,
// which is rewritten from kDuration. The combo box height of 106 units includes its dropped list,
// so reducing it to the height of a row would leave no room for the choices.
DialogTemplate systemTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 234);
    page.style = WS_CHILD;
    const uint32_t label = SS_RIGHT;
    const uint32_t readOnly = ES_READONLY | ES_CENTER | WS_BORDER;
    // The rows start at the top of the page, in their designed order and spacing.
    page.items = {
        {L"STATIC", L"Product", P::kProductLabel, dialogUnits(0, 7, 100, 12), label},
        {L"EDIT", L"", P::kProductEdit, dialogUnits(106, 7, 180, 12), readOnly},
        {L"STATIC", L"Software Version", P::kVersionLabel, dialogUnits(0, 22, 100, 12), label},
        {L"EDIT", L"", P::kVersionEdit, dialogUnits(106, 22, 180, 12), readOnly},
        {L"STATIC", L"Secondary Monitor", P::kMonitorLabel, dialogUnits(0, 54, 100, 12), label},
        {L"COMBOBOX", L"", P::kMonitorList, dialogUnits(106, 54, 127, 106), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"STATIC", L"Event Pop-up Duration", P::kDurationLabel, dialogUnits(12, 71, 90, 12), label},
        {L"EDIT", L"", P::kDurationEdit, dialogUnits(106, 71, 50, 12),
         ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"sec", P::kSecondsLabel, dialogUnits(159, 71, 20, 12), SS_LEFT},
        {L"STATIC", L"(5 ~ 3600)", P::kRangeLabel, dialogUnits(175, 71, 94, 12), SS_LEFT},
        {L"BUTTON", L"Reconnect Automatically (Remote Live)", P::kReconnectCheck, dialogUnits(106, 87, 250, 10),
         BS_AUTOCHECKBOX | WS_TABSTOP},
    };
    return page;
}

// A count of zero is treated like one monitor, since both are below two.
bool singleMonitor() {
    return MultiMonitor::getInstance()->getMonitorCount() < 2;
}
} // namespace

SystemSetupPage::SystemSetupPage() {
    DialogTemplates::add(kTemplateId, systemTemplate());
}

std::wstring SystemSetupPage::versionText() {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    AppConstants::getFileVersion(platform::sys::utf8ToWide(ProgramState::programFile()), major, minor, build,
                                 revision);
    // The longest result fits easily: three 16-bit numbers take at most 15 digits, a 32-bit
    // revision at most 11 characters with its sign, and three dots and the terminator bring the
    // total to 30 of the 64 characters.
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d.%d.%d.%d", static_cast<int>(major),
                  static_cast<int>(minor), static_cast<int>(build),
                  static_cast<int>(AppConstants::getInstance()->getControlRevision()));
    return text;
}

bool SystemSetupPage::isReconnectChecked() const {
    return static_cast<CButton*>(getDlgItem(kReconnectCheck))->getCheck() == BST_CHECKED;
}

void SystemSetupPage::setReconnect(bool checked) {
    static_cast<CButton*>(getDlgItem(kReconnectCheck))->setCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void SystemSetupPage::selectMonitor(int32_t index) {
    auto& list = *static_cast<CComboBox*>(getDlgItem(kMonitorList));
    // An index outside the list selects the first entry. With the four entries added in
    // onInitDialog, 3 is kept while 4 and -1 both become 0. The list must be filled before this is
    // called, because the check uses its current count.
    list.setCurSel(index >= 0 && index < list.getCount() ? index : 0);
}

bool SystemSetupPage::onInitDialog() {
    setDlgItemText(kDurationEdit, std::to_wstring(kDuration.low));
    AbstractTabPage::onInitDialog();
    if (const Oem* edition = OemIdentifier::getInstance()->getOem()) {
        const std::wstring description = edition->productDescription();
        // The description is added in parentheses only when there is one, so an edition without it
        // shows the bare product name and no empty "()".
        setDlgItemText(kProductEdit, description.empty() ? std::wstring(edition->productName())
                                                         : std::wstring(edition->productName()) + L" (" +
                                                               description + L")");
    }
    setDlgItemText(kProductLabel, languageText("IDS_PRODUCT_NAME"));
    setDlgItemText(kVersionEdit, versionText());
    setDlgItemText(kVersionLabel, languageText("IDS_SOFTWARE_VERSION"));
    setDlgItemText(kReconnectCheck, languageText("IDS_RECONNECT_AUTOMATICALLY"));
    setDlgItemText(kMonitorLabel, languageText("IDS_SECONDARY_MONITOR"));
    setDlgItemText(kDurationLabel, languageText("IDS_EVENT_POPUP_DURATION"));
    setDlgItemText(kSecondsLabel, languageText("IDS_SEC"));
    setDlgItemText(kRangeLabel, withRange(L"(%d ~ %d)", kDuration.low, kDuration.high));
    auto& monitors = *static_cast<CComboBox*>(getDlgItem(kMonitorList));
    // The position of each entry is the number stored for kSetupSecondaryMonitor, so reordering
    // these keys would change the meaning of settings already saved.
    for (const char* key : {"IDS_NA", "IDS_REMOTE_LIVE", "IDS_REMOTE_PLAYBACK", "IDS_CALLBACK"}) {
        monitors.addString(languageText(key));
    }
    // This comes after the list is filled, since selectMonitor would otherwise find no entries to
    // select. It also replaces the lowest duration put into the edit at the start with the stored
    // one.
    loadSettings();
    const Oem* edition = OemIdentifier::getInstance()->getOem();
    // Without event callbacks the duration row is hidden and the reconnect check box moves up into
    // its place, keeping its own width and height. The hidden edit still holds the loaded
    // duration, which saveSettings goes on reading and checking.
    if (edition && !edition->supportsEventCallback()) {
        for (uint32_t id : {kDurationLabel, kDurationEdit, kSecondsLabel, kRangeLabel}) {
            getDlgItem(id)->showWindow(SW_HIDE);
        }
        CWnd& check = *getDlgItem(kReconnectCheck);
        const CRect place = childRect(*getDlgItem(kDurationEdit));
        const CRect box = childRect(check);
        check.moveWindow(CRect(place.left, place.top, place.left + box.width(), place.top + box.height()));
    }
    return true;
}

void SystemSetupPage::loadSettings() {
    Setup& setup = *Setup::getInstance();
    setReconnect(setup.getBool(kSetupLiveReconnectable, true));
    const bool single = singleMonitor();
    // With a single monitor the first entry is shown whatever is stored, and the label and list
    // are disabled. saveSettings follows the same rule and stores 0 in that case.
    selectMonitor(single ? 0 : readLimited(setup, kSetupSecondaryMonitor));
    getDlgItem(kMonitorLabel)->enableWindow(!single);
    getDlgItem(kMonitorList)->enableWindow(!single);
    setDlgItemText(kDurationEdit, std::to_wstring(setup.getInt(kSetupEventPopupDuration, kDuration.fixedDefault)));
}

void SystemSetupPage::loadDefaults() {
    setReconnect(true);
    selectMonitor(0);
    setDlgItemText(kDurationEdit, std::to_wstring(kDuration.fixedDefault));
}

bool SystemSetupPage::saveSettings() {
    // The duration is checked before the batch is opened, so a refusal leaves all three stored
    // values as they were. Text that gives no number and a number outside the limits get the same
    // warning.
    const std::optional<int32_t> duration = SequenceSetupDialog::durationOf(getDlgItemText(kDurationEdit));
    if (!duration || !kDuration.allows(*duration)) {
        messageBox(this, withRange(languageText("IDS_WARNING_MIN_MAX"), kDuration.low, kDuration.high), productName(),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // A combo box without a selection reports a negative index, which is stored as 0, the first
    // entry.
    const int32_t monitor = singleMonitor() ? 0 : static_cast<CComboBox*>(getDlgItem(kMonitorList))->getCurSel();
    // The three values are set through one batch and committed together under the system group, so
    // the commit has to come after the last of them.
    SetupBatch batch(*Setup::getInstance());
    SetupDatabase& store = batch.database();
    store.setBool(kSetupLiveReconnectable, isReconnectChecked());
    store.setInt(kSetupSecondaryMonitor, monitor < 0 ? 0 : monitor);
    store.setInt(kSetupEventPopupDuration, *duration);
    batch.commit(kSetupGroupSystem);
    return true;
}

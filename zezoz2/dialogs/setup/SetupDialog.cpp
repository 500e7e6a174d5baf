/*
 * Runs the tabbed settings dialog and moves values between its pages, the shared Setup object and
 * files on disk. The constructor makes the four page objects, onInitDialog creates their windows,
 * and showPage leaves one of them visible. OK and saving to a file both go through savePages
 * first, so a page can refuse and keep the dialog open. Loading a settings file runs the other
 * way, from the file into Setup and then into the pages, while an application data file is handled
 * in the data folder and leaves the open pages as they are.
 */
#include "zezoz2/dialogs/setup/SetupDialog.h"

#include <utility>

#include "appdata/AppDataFile.h"
#include "appdata/SettingsFile.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SetupLimits.h"
#include "appdata/SystemLogger.h"
#include "basekit/File.h"
#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/setup/AuthoritySetupPage.h"
#include "zezoz2/dialogs/setup/DisplaySetupPage.h"
#include "zezoz2/dialogs/users/PasswordOnlySetupDialog.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/dialogs/setup/SequenceGroupSetupPage.h"
#include "zezoz2/dialogs/setup/SequenceSetupPage.h"
#include "zezoz2/dialogs/logs/SystemLogDialog.h"
#include "zezoz2/dialogs/setup/SystemSetupPage.h"

using namespace platform::ui;

namespace {
// The hidden kPageFrame item marks where pages go: it covers 20 to 380 across and 30 to 264 down,
// inside the tab control's 4 to 397 and 4 to 280. Its 360 by 234 units match the size the system
// page's template asks for, so a change to one needs the other changed too.
DialogTemplate setupTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Setup";
    dialog.rect = dialogUnits(0, 0, 400, 300);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    const uint32_t button = WS_TABSTOP;
    dialog.items = {
        {CTabCtrl::kClassName, L"", SetupDialog::kTab, dialogUnits(4, 4, 393, 276), WS_TABSTOP},
        {L"BUTTON", L"Load...", SetupDialog::kLoadButton, dialogUnits(4, 283, 52, 14), button},
        {L"BUTTON", L"Save...", SetupDialog::kSaveButton, dialogUnits(58, 283, 52, 14), button},
        {L"BUTTON", L"Default", SetupDialog::kDefaultButton, dialogUnits(112, 283, 52, 14), button},
        {L"BUTTON", L"Log...", SetupDialog::kLogButton, dialogUnits(166, 283, 52, 14), button},
        {L"BUTTON", L"OK", IDOK, dialogUnits(294, 283, 50, 14), button | BS_DEFPUSHBUTTON},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(346, 283, 50, 14), button},
        {L"STATIC", L"", SetupDialog::kPageFrame, dialogUnits(20, 30, 360, 234), SS_LEFT},
    };
    return dialog;
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

// The logger is shared, so its mutex is held for the whole call to log and released when the
// function returns.
void logSystem(int32_t type) {
    SystemLogger& logger = *SystemLogger::getInstance();
    MutexLock lock(logger.mutex());
    logger.log(nullptr, type);
}

// The template each page is created from.
uint32_t templateOf(int32_t index) {
    // This choice must agree with the page objects made in the constructor, because onInitDialog
    // pairs them by index. The default case serves index 2, the sequence tab, and asks the edition
    // the same question the constructor does.
    switch (index) {
    case 0: return SystemSetupPage::kTemplateId;
    case 1: return DisplaySetupPage::kTemplateId;
    case 3: return AuthoritySetupPage::kTemplateId;
    default: return edition().usesSequenceGroups() ? SequenceGroupSetupPage::kTemplateId : SequenceSetupPage::kTemplateId;
    }
}
} // namespace

// Page objects exist from here on, but their windows are created in onInitDialog. The log entry of
// type 6 written here is matched by one of type 7 in the destructor, so the pair brackets the
// object's lifetime, whichever button closes the dialog.
SetupDialog::SetupDialog(std::string dataFolder, CWnd* parent)
    : CDialog(kTemplateId, parent), _dataFolder(std::move(dataFolder)) {
    DialogTemplates::add(kTemplateId, setupTemplate());
    bindControl(kTab, _tab);
    logSystem(6);
    _pages[0] = std::make_unique<SystemSetupPage>();
    _pages[1] = std::make_unique<DisplaySetupPage>();
    if (edition().usesSequenceGroups()) {
        _pages[2] = std::make_unique<SequenceGroupSetupPage>();
    } else {
        _pages[2] = std::make_unique<SequenceSetupPage>();
    }
    _pages[3] = std::make_unique<AuthoritySetupPage>();
}

SetupDialog::~SetupDialog() {
    logSystem(7);
}

AbstractTabPage* SetupDialog::page(int32_t index) const {
    const auto found = _pages.find(index);
    return found == _pages.end() ? nullptr : found->second.get();
}

bool SetupDialog::onInitDialog() {
    CDialog::onInitDialog();
    setWindowText(languageText("IDS_SETUP"));
    setDlgItemText(kLoadButton, languageText("IDS_LOAD") + L"...");
    setDlgItemText(kSaveButton, languageText("IDS_SAVE_AS") + L"...");
    setDlgItemText(kDefaultButton, languageText("IDS_DEFAULT"));
    setDlgItemText(kLogButton, languageText("IDS_LOG") + L"...");
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    // The captions are indexed by the keys of _pages, so this order must follow the indices given
    // in the constructor, and a fifth page would need kPages, this list and templateOf extended
    // together.
    const char* tabs[kPages] = {"IDS_SYSTEM", "IDS_DISPLAY", "IDS_SEQUENCE", "IDS_USER"};
    // The frame serves as a placeholder for the pages' position and is itself kept hidden. Each
    // page is created hidden as well, and the showPage call after the loop reveals the one whose
    // tab is selected.
    CWnd* frame = getDlgItem(kPageFrame);
    frame->showWindow(SW_HIDE);
    for (const auto& [index, shown] : _pages) {
        _tab.insertItem(index, languageText(tabs[index]));
        shown->createInTab(templateOf(index), this, frame);
        shown->showWindow(SW_HIDE);
    }
    showPage(_tab.getCurSel());
    return true;
}

void SetupDialog::showPage(int32_t index) {
    // An index without a page, such as -1 for no selection, leaves the current page visible
    // instead of hiding them all.
    if (!page(index)) {
        return;
    }
    for (const auto& [at, shown] : _pages) {
        shown->showWindow(at == index ? SW_SHOW : SW_HIDE);
    }
}

LRESULT SetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The lParam of WM_NOTIFY is a pointer to the notification header, so it is tested before it
    // is read. Notifications from other controls and other codes fall through to the base class,
    // as do clicks on buttons not listed below, OK and Cancel among them.
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kTab && header->code == TCN_SELCHANGE) {
            showPage(_tab.getCurSel());
            return 0;
        }
    }
    if (message == WM_COMMAND && hiWord(wParam) == BN_CLICKED) {
        switch (loWord(wParam)) {
        case kLoadButton: onLoad(); return 0;
        case kSaveButton: onSave(); return 0;
        case kDefaultButton: onDefault(); return 0;
        case kLogButton: {
            SystemLogDialog log(this);
            log.doModal();
            return 0;
        }
        default: break;
        }
    }
    return CDialog::windowProc(message, wParam, lParam);
}

bool SetupDialog::savePages() {
    for (const auto& [index, shown] : _pages) {
        // The first refusal ends the loop, so later pages are not asked. The refusing page is
        // brought to the front together with its tab, which lets the user see the value to
        // correct.
        if (!shown->saveSettings()) {
            showPage(index);
            _tab.setCurSel(index);
            return false;
        }
    }
    return true;
}

void SetupDialog::onOK() {
    if (savePages()) {
        endDialog(IDOK);
    }
}

void SetupDialog::onDefault() {
    if (messageBox(this, languageText("IDS_CONFIRM_LOAD_DEFAULT"), productName(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        return;
    }
    // Defaults are put into the pages without calling saveSettings. On the system page, for
    // example, they change the controls and reach Setup when the pages are saved.
    for (const auto& [index, shown] : _pages) {
        shown->loadDefaults();
    }
}

bool SetupDialog::isAppDataPath(const std::wstring& path) {
    // The folder part is cut off first so that a dot in a folder name does not count:
    // "/a.sdb/file" gives "file" and false. The comparison is case-sensitive, so "x.sdb" is
    // accepted and "x.SDB" is not.
    const size_t slash = path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    return dot != std::wstring::npos && name.substr(dot) == L".sdb";
}

std::wstring SetupDialog::fileFilter() {
    // Each entry is a description and a pattern, both ended by a bar, and the last bar added on
    // return closes the list. With one entry the text ends in "(*.db)|*.db||".
    std::wstring filter = languageText("IDS_SETUP_FILE") + L" (*.db)|*.db|";
    if (edition().offersSdbSetupFiles()) {
        filter += languageText("IDS_APP_FILE") + L" (*.sdb)|*.sdb|";
    }
    return filter + L"|";
}

void SetupDialog::onLoad() {
    CFileDialog open(true, L"db", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, fileFilter(), this);
    if (open.doModal() == IDOK) {
        loadFile(open.getPathName());
    }
}

void SetupDialog::onSave() {
    CFileDialog save(false, L"db", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, fileFilter(), this);
    if (save.doModal() == IDOK) {
        saveFile(save.getPathName());
    }
}

void SetupDialog::inform(const char* key, uint32_t icon) {
    messageBox(this, languageText(key), productName(), MB_OK | icon);
}

void SetupDialog::loadFile(const std::wstring& path) {
    const std::string file = platform::sys::wideToUtf8(path);
    // An empty path or a file that does not exist ends the load without a message.
    if (path.empty() || !File::exists(file)) {
        return;
    }
    // Both conditions are needed: in an edition that does not offer application data files, a
    // ".sdb" path is read as an ordinary settings file. saveFile makes the same choice, so a file
    // is written and read back by the same format.
    if (isAppDataPath(path) && edition().offersSdbSetupFiles()) {
        loadAppDataFile(file);
    } else {
        loadSettingsFile(file);
    }
}

void SetupDialog::loadSettingsFile(const std::string& path) {
    Setup& setup = *Setup::getInstance();
    // The draw mode is read before the load replaces it, because the comparison at the end needs
    // the old value to decide whether to ask for a restart. Both reads use the same default, so a
    // missing key on both sides counts as unchanged.
    const int32_t drawMode = setup.getInt(kSetupVideoDrawMode, setupLimit(kSetupVideoDrawMode).fixedDefault);
    if (!SettingsFile::load(setup, path)) {
        inform("IDS_INVALID_FILE_FORMAT", MB_ICONINFORMATION);
        return;
    }
    for (const auto& [index, shown] : _pages) {
        // Defaults go in first, so loadSettings has the last word on every value that both of them
        // set.
        shown->loadDefaults();
        shown->loadSettings();
    }
    if (setup.getInt(kSetupVideoDrawMode, setupLimit(kSetupVideoDrawMode).fixedDefault) != drawMode) {
        inform("IDS_SETUP_NEED_TO_RESTART", MB_ICONINFORMATION);
    }
}

void SetupDialog::loadAppDataFile(const std::string& path) {
    // The header is checked before the password prompt, so a file of another kind is turned down
    // without asking for a password.
    if (!AppDataFile::hasHeader(path)) {
        inform("IDS_INVALID_FILE_FORMAT", MB_ICONINFORMATION);
        return;
    }
    PasswordOnlySetupDialog prompt(this);
    if (prompt.doModal() != IDOK) {
        return;
    }
    // A successful load asks for a restart and does not refresh the pages, unlike
    // loadSettingsFile. Each other result has its own message.
    switch (AppDataFile::load(path, prompt.password(), _dataFolder + "/app.sdb", _dataFolder + "/app.db")) {
    case AppDataFile::Result::Loaded: inform("IDS_SETUP_NEED_TO_RESTART", MB_ICONINFORMATION); break;
    case AppDataFile::Result::InvalidFileFormat: inform("IDS_INVALID_FILE_FORMAT", MB_ICONINFORMATION); break;
    case AppDataFile::Result::InvalidPassword: inform("IDS_INVALID_PASSWORD", MB_ICONINFORMATION); break;
    case AppDataFile::Result::Failed: inform("IDS_CANNOT_SAVE", MB_ICONERROR); break;
    }
}

void SetupDialog::saveFile(const std::wstring& path) {
    // The pages are saved before anything is written, so the file holds the values currently
    // shown. When a page refuses, savePages has already brought it to the front and no file is
    // written.
    if (path.empty() || !savePages()) {
        return;
    }
    const std::string file = platform::sys::wideToUtf8(path);
    if (isAppDataPath(path) && edition().offersSdbSetupFiles()) {
        saveAppDataFile(file);
    } else if (!SettingsFile::save(*Setup::getInstance(), file)) {
        inform("IDS_CANNOT_SAVE", MB_ICONERROR);
    }
}

void SetupDialog::saveAppDataFile(const std::string& path) {
    // The prompt asks for a new password with the current one hidden, since the password belongs
    // to the file being written. Cancelling it writes no file, though saveFile has already saved
    // the pages by then.
    PasswordSetupDialog prompt(L"", false, this);
    prompt.setHideCurrent(true);
    if (prompt.doModal() != IDOK) {
        return;
    }
    if (!AppDataFile::save(path, _dataFolder + "/app.db", platform::sys::wideToAnsi(prompt.newPassword()))) {
        inform("IDS_CANNOT_SAVE", MB_ICONERROR);
    }
}

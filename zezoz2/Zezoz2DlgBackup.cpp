// The backups of playback from the main window: the backup menu, the check for the self-playing backup's
// files, the backup dialogs, the integration-server report of each backup, the control's backup call, the
// progress dialog that follows the control's backup events, and the system-log line with the result.
#include <ctime>
#include <memory>

#include "appdata/SystemLogger.h"
#include "backup/ExecutableSiblings.h"
#include "platform/com/Bstr.h"
#include "platform/com/VariantDate.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/backup/BackupRules.h"
#include "zezoz2/panels/backup/SaveAVIDialog.h"
#include "zezoz2/panels/backup/SaveEXEDialog.h"
#include "zezoz2/panels/backup/SaveMP4Dialog.h"
#include "zezoz2/panels/backup/SaveVazavaDialog.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/SearchPanel.h"
#include "zezoz2/panels/backup/SectionSelectDialog.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kBackupCommand = 4147;
constexpr uint32_t kAllSearchPanels = 15;

// The control's backup type of each menu entry, and the first line its progress dialog shows.
struct BackupKind {
    // Goes to the control's StartBackup calls and into the log line. It is not the menu index:
    // item 0 maps to type 1 and item 1 to type 0.
    int32_t type;
    const char* firstLine;
};
// Indexed directly by the menu entry's id, so the row order has to match the BackupRules item
// constants. The number of rows is also the upper bound that backup() checks.
constexpr BackupKind kKinds[] = {
    {1, "IDS_SAVING_MP4_FILE"},    // MP4
    {0, "IDS_SAVING_BACKUP_FILE"}, // the storage format
    {2, "IDS_SAVING_BACKUP_FILE"}, // self-playing
    {3, "IDS_SAVING_BACKUP_FILE"}, // AVI
};

// The caller owns the returned dialog. The default branch stands for the AVI entry, which relies
// on backup() having rejected ids outside the table first.
std::unique_ptr<SaveBackupDialog> backupDialog(int32_t item, uint32_t cameras, const DateTime& reference, CWnd* parent) {
    switch (item) {
    case BackupRules::kMp4Item: return std::make_unique<SaveMP4Dialog>(cameras, reference, parent);
    case BackupRules::kStorageItem: return std::make_unique<SaveVazavaDialog>(cameras, reference, parent);
    case BackupRules::kExeItem: return std::make_unique<SaveEXEDialog>(cameras, reference, parent);
    default: return std::make_unique<SaveAVIDialog>(cameras, reference, parent);
    }
}
} // namespace

void Zezoz2Dlg::backupMenuCommand() {
    ImageButton* control = button(kBackupCommand);
    if (!control || !_backupMenu) {
        return;
    }
    const CRect place = childRect(*control);
    // The menu opens at the button's lower left corner, converted to screen coordinates.
    const CPoint below = clientToScreen(CPoint(place.left, place.bottom));
    // Built as it opens: in the current language, with the formats of the recorder played now.
    fillBackupMenu();
    // The result is a position in the menu, negative when nothing was chosen; the lookup below
    // turns it into the entry's id, which is what backup() takes.
    const int32_t position = _backupMenu->trackPopup(below.x, below.y, 0, false);
    if (_textInPanel) {
        _textInPanel->setIgnore(true);
    }
    if (const PopupMenuItem* item = position < 0 ? nullptr : _backupMenu->findItem(position, true)) {
        backup(item->id);
    }
}

// Runs one backup request from the menu id up to the control's start call. The progress dialog is
// only prepared here; onBackupStarted() opens it later.
void Zezoz2Dlg::backup(int32_t item) {
    if (item < 0 || item >= static_cast<int32_t>(std::size(kKinds))) {
        return;
    }
    // Checked before anything is configured or asked, so a self-playing backup with missing files
    // ends after the warning alone.
    if (item == BackupRules::kExeItem && !executableBackupPossible()) {
        return;
    }
    const BackupKind& kind = kKinds[item];
    _backupProgress.configure(languageText(kind.firstLine), languageText("IDS_DONT_TURN_OFF_SYSTEM"), 0,
                              WM_BACKUP_CANCEL, true);
    const std::unique_ptr<SaveBackupDialog> dialog =
        backupDialog(item, static_cast<uint32_t>(_playbackCameraCount), backupInitialTime(), this);
    startBackup(*dialog, kind.type);
}

// Returns true when no file is missing; otherwise shows the missing paths in one warning and
// returns false.
bool Zezoz2Dlg::executableBackupPossible() {
    const std::vector<std::string> missing = executablesiblings::missing(ProgramState::programFolder());
    if (missing.empty()) {
        return true;
    }
    std::wstring paths;
    for (const std::string& path : missing) {
        // The separator goes before every path but the first: paths a and b give "a", a line
        // break, then "b".
        paths += (paths.empty() ? L"" : L"\n") + platform::sys::utf8ToWide(path);
    }
    messageBox(this, MainWindowUtilities::withArgument(languageText("IDS_EXE_BACKUP_FILES_MISSING"), paths),
               productName(), MB_OK | MB_ICONWARNING);
    return false;
}

// Without a search panel for the pending mode, both values stay default-constructed and
// BackupRules::referenceTime() has to settle on a time from those and the current one.
DateTime Zezoz2Dlg::backupInitialTime() {
    DateTime selected;
    Date date;
    if (SearchPanel* panel = searchPanel(_pendingPlayback.searchMode)) {
        panel->getSelectedDateTime(selected);
        panel->getSelectedDate(date);
    }
    return BackupRules::referenceTime(selected, date, DateTime::now());
}

// Pauses playback, asks for the backup's settings, and on OK reports the backup and hands it to
// the control. Cancelling leaves before the stored log line is touched.
void Zezoz2Dlg::startBackup(SaveBackupDialog& dialog, int32_t type) {
    _control.Pause(0);
    if (dialog.doModal() != IDOK) {
        return;
    }
    const zirovezo::host::Zirovezo::SiteInfo site = _control.GetPlaybackSiteInfo(0);
    // A local storage (port 0) is not logged; the line waits for the backup's result.
    _backupLogLine.reset();
    if (site.port != 0) {
        const AppConstants& constants = *AppConstants::getInstance();
        const std::string line =
            BackupRules::logLine(dialog.from, dialog.to, dialog.mask, constants.getDateFormat(constants.getDateFormatId()),
                                 type, platform::sys::wideToAnsi(dialog.fileName));
        // Kept until onBackupCompleted() adds the result. The reset above runs even for port 0, so
        // a line left by an earlier backup can't be paired with this one's result.
        _backupLogLine = line;
        // Sent before the control starts, so the report says what was requested, not how it ended.
        if (_ims && _imsLoggedIn) {
            IMSReportEventByAddress(_ims, platform::com::toUtf16(site.address).c_str(), u"DeviceBackupExecuted",
                                    platform::com::toUtf16(platform::sys::ansiToWide(line)).c_str(),
                                    static_cast<int64_t>(std::time(nullptr)));
        }
    }
    postMessage(getSafeHwnd(), WM_HIDE_SEARCH_PANELS, kAllSearchPanels, 0);
    const DATE from = platform::com::toVariantDate(dialog.from), to = platform::com::toVariantDate(dialog.to);
    const auto mask = static_cast<int32_t>(dialog.mask.getFlags());
    if (dialog.authentication) {
        _control.StartBackupAuth(type, dialog.fileName, from, to, mask, dialog.preview, dialog.password);
        // The password goes no further.
        dialog.password.assign(dialog.password.size(), L'\0');
        // The overwrite has to come before this: clear() only sets the length to zero, and an
        // assign based on size() would then write nothing over the old characters.
        dialog.password.clear();
    } else {
        _control.StartBackup(type, dialog.fileName, from, to, mask, dialog.preview);
    }
}

void Zezoz2Dlg::onBackupStarted() {
    // A second start report while the dialog runs (a waiting backup dropped) changes nothing.
    if (_backupProgress.getSafeHwnd()) {
        return;
    }
    // Input stays off for as long as the modal dialog runs. The early return above must stay ahead
    // of this pair, or a repeated start report would switch input back on while the first dialog
    // is still open.
    _control.EnableSetupScreenInput(false);
    _backupProgress.centringWindow = CWnd::fromHandle(_control.window());
    _backupProgress.doModal();
    _control.EnableSetupScreenInput(true);
}

// Logs the result if a line is waiting, then shows it in the progress dialog. The line is used
// once, so a further completion report logs nothing.
void Zezoz2Dlg::onBackupCompleted(int32_t result) {
    if (_backupLogLine) {
        const BackupRules::LogEntry entry = BackupRules::logEntry(
            *_backupLogLine, result, [](const char* key) { return platform::sys::wideToAnsi(languageText(key)); });
        _backupLogLine.reset();
        SystemLogger& logger = *SystemLogger::getInstance();
        // Held to the end of this block, so it covers the log call but not the building of the
        // entry or the dialog update.
        MutexLock lock(logger.mutex());
        logger.log(entry.message.c_str(), kBackupLog, entry.level);
    }
    const BackupRules::ResultLines lines = BackupRules::resultLines(result);
    // A named local keeps the text alive while showResult() reads its pointer; a null pointer
    // there means there is no second line.
    const std::wstring second = lines.secondKey ? languageText(lines.secondKey) : std::wstring();
    _backupProgress.showResult(lines.success, languageText(lines.firstKey),
                               lines.secondKey ? second.c_str() : nullptr);
}

void Zezoz2Dlg::onPlaybackBackupSectionListReceived(DATE from, DATE to, const std::vector<int32_t>& sections) {
    const Interval backup(platform::com::fromVariantDate(from), platform::com::fromVariantDate(to));
    // Without a calendar panel the map is empty, and the dialog is built from the section numbers
    // alone.
    const std::map<int32_t, Interval> spans =
        _calendarPanel ? BackupRules::sectionSpans(_calendarPanel->timeTable().sections(), backup)
                       : std::map<int32_t, Interval>();
    SectionSelectDialog dialog(SectionSelectDialog::numbered(sections, spans), this);
    // The control gets an answer either way: the chosen section on OK, 0 on cancel.
    _control.BackupSectionSelected(dialog.doModal() == IDOK ? dialog.chosenSection() : 0);
}

/*
 * Lists the backup files of a chosen folder and opens the selected one. The edit box is the page's
 * only record of the folder: onBrowse fills it, loadFolder builds the search pattern from its
 * text, and onConnect joins that text with the row's file name. The entries come from the source
 * given to the constructor or its fallback.
 */
#include "zezoz2/dialogs/connect/ConnectBackupPage.h"

#include "oem/OemIdentifier.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

ConnectBackupPage::ConnectBackupPage(LocalStorageSource source)
    : ConnectPage(kNotice, kFileBarRows), _source(source ? std::move(source) : LocalStorageSource(listMainWindowStorages)) {
    // The edit box is disabled so that no folder can be typed; its text and the rows change
    // together in onBrowse.
    DialogTemplates::add(kTemplateId, pageTemplate({
        {L"EDIT", L"", kFolderEdit, dialogUnits(0, 0, 361, 12), ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED},
        {L"BUTTON", L"...", kBrowseButton, dialogUnits(364, 0, 18, 13), WS_TABSTOP},
    }));
    bindControl(kFolderEdit, _folder);
}

ConnectBackupPage::~ConnectBackupPage() = default;

bool ConnectBackupPage::onInitDialog() {
    ConnectPage::onInitDialog();
    insertColumns({{"IDS_FILENAME", 280, LVCFMT_LEFT}, {"IDS_SIZE", 80, LVCFMT_RIGHT}, {"IDS_STORAGE_PERIOD", 0, LVCFMT_LEFT}});
    return true;
}

void ConnectBackupPage::onBrowse() {
    std::wstring folder;
    // Cancelling keeps the old folder and its rows.
    if (!browseForFolder(this, languageText("IDS_BROWSE_BACKUP_FILE_FOLDER"), folder, FileKind::Videos)) {
        return;
    }
    // The box is filled first, because loadFolder reads the folder from it.
    _folder.setWindowText(folder);
    loadFolder();
}

void ConnectBackupPage::loadFolder() {
    // Cleared before the folder is tested, so an empty box leaves an empty list and not the rows
    // of an earlier folder.
    list().deleteAllItems();
    const std::wstring folder = _folder.getWindowText();
    if (folder.empty()) {
        return;
    }
    const std::wstring pattern =
        folder + L"/*." + OemIdentifier::getInstance()->getOem()->backupFileExtension();
    for (const LocalStorageEntry& entry : _source(pattern)) {
        list().insertRow(list().getItemCount(),
                         {entry.name, formatBackupSize(entry.size), formatStoragePeriod(entry.from, entry.to)});
    }
    fitLastColumn();
}

void ConnectBackupPage::onItemChanged(bool) {
    fitLastColumn();
}

void ConnectBackupPage::onConnect(int32_t mode) {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    hideDialog();
    // Column 0 must stay the bare file name, since it becomes the last part of the path.
    const std::wstring path = _folder.getWindowText() + L"/" + list().getItemText(row, 0);
    // The pointer leads into the local string, so the receiver must copy the path before this
    // method returns.
    sendToMainWindow(WM_OPEN_BACKUP_FILE, reinterpret_cast<WPARAM>(path.c_str()), mode);
}

LRESULT ConnectBackupPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kBrowseButton) {
        onBrowse();
        return 0;
    }
    return ConnectPage::windowProc(message, wParam, lParam);
}

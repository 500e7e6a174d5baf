#pragma once

#include "platform/ui/Edit.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/LocalStorageEntries.h"

// The backup files of a folder (page key 3, playback modes): "..." picks the folder, the rows list its
// backups in the viewer control's order, and Connect opens the selected file for local playback through
// the main window (0x513).
class ConnectBackupPage : public ConnectPage {
public:
    static constexpr uint32_t kTemplateId = 211;
    static constexpr uint32_t kNotice = 0x603;
    static constexpr uint32_t kFolderEdit = 1602;
    static constexpr uint32_t kBrowseButton = 1603;
    static constexpr uint32_t WM_OPEN_BACKUP_FILE = 0x513;

    // Without a source, the main window's listing through the viewer control.
    explicit ConnectBackupPage(LocalStorageSource source = {});
    ~ConnectBackupPage() override;

    // Lists the backups of the folder box's folder.
    void loadFolder();

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onConnect(int32_t mode) override;
    void onItemChanged(bool selectionChanged) override;

private:
    void onBrowse();

    LocalStorageSource _source;
    platform::ui::CEdit _folder;
};

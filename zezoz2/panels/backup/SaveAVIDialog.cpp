/*
 * Supplies the AVI file filter and replaces the window title once the shared initialisation has
 * run.
 */
#include "zezoz2/panels/backup/SaveAVIDialog.h"

#include "uikit/DialogSupport.h"

std::wstring SaveAVIDialog::fileFilter() const {
    return languageText("IDS_AVI_FILE") + L" (*.avi)|*.avi||";
}

bool SaveAVIDialog::onInitDialog() {
    SaveBackupDialog::onInitDialog();
    setWindowText(languageText("IDS_SAVE_AVI"));
    return true;
}

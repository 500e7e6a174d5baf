/*
 * Supplies the MP4 save dialog's file filter and, once the base has initialised, its caption.
 */
#include "zezoz2/panels/backup/SaveMP4Dialog.h"

#include "uikit/DialogSupport.h"

std::wstring SaveMP4Dialog::fileFilter() const {
    return languageText("IDS_MP4_FILE") + L" (*.mp4)|*.mp4||";
}

bool SaveMP4Dialog::onInitDialog() {
    SaveBackupDialog::onInitDialog();
    setWindowText(languageText("IDS_SAVE_MP4"));
    return true;
}

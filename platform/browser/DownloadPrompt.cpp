/*
 * Settles a download request within one modal dialog: the suggested name goes in, and the request
 * is either cancelled or accepted with the chosen folder and name.
 */
#include "platform/browser/DownloadPrompt.h"

#include <QWebEngineDownloadRequest>

#include "platform/browser/Browser.h"
#include "platform/ui/FileDialog.h"

namespace platform::browser {

void promptForDownload(QWebEngineDownloadRequest* download) {
    ui::CFileDialog dialog(false, L"", download->downloadFileName().toStdWString(),
                           ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST,
                           L"All files (*.*)|*.*||", Browser::ofPage(download->page()));
    dialog.setKind(ui::FileKind::Downloads);
    if (dialog.doModal() != ui::IDOK) {
        download->cancel();
        return;
    }
    // Folder and name have to be set before accept, because Qt takes no changes to them
    // afterwards.
    download->setDownloadDirectory(QString::fromStdWString(dialog.getFolderPath()));
    download->setDownloadFileName(QString::fromStdWString(dialog.getFileName()));
    download->accept();
}

} // namespace platform::browser

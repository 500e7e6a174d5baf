/*
 * Shows Qt's directory dialog, starting in the given folder or in the start folder of the kind,
 * and remembers an accepted choice for that kind.
 */
#include "platform/ui/FolderDialog.h"

#include <QFileDialog>

#include "platform/ui/StandardTexts.h"

namespace platform::ui {

bool browseForFolder(CWnd* owner, const std::wstring& title, std::wstring& folder, FileKind kind) {
    QWidget* parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    const std::wstring start = folder.empty() ? startFolder(kind) : folder;
    QFileDialog dialog(parent, QString::fromStdWString(title), QString::fromStdWString(start));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    applyStandardTexts(dialog);
    // On a cancel or an empty selection, `folder` keeps the caller's value and nothing is
    // remembered.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    folder = dialog.selectedFiles().front().toStdWString();
    rememberFolder(kind, folder);
    return true;
}

} // namespace platform::ui

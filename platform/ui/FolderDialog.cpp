#include "platform/ui/FolderDialog.h"

#include <QFileDialog>

#include "platform/ui/StandardTexts.h"

namespace platform::ui {

bool browseForFolder(CWnd* owner, const std::wstring& title, std::wstring& folder) {
    QWidget* parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    QFileDialog dialog(parent, QString::fromStdWString(title), QString::fromStdWString(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    applyStandardTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    folder = dialog.selectedFiles().front().toStdWString();
    return true;
}

} // namespace platform::ui

/*
 * Runs Qt's file dialog behind an interface in the style of the Windows one. doModal translates
 * the flags, the filter and the start folder into Qt settings, shows the dialog and stores the
 * chosen paths. The name getters work on that stored list, so they give empty strings before
 * doModal and after a cancel. On success the folder is remembered for the dialog's kind.
 */
#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/ui/StandardTexts.h"

namespace platform::ui {
namespace {
// Qt reads "*.*" as names with a dot; the system means every file.
QString qtPatterns(const QString& patterns) {
    // Semicolons become the spaces Qt expects between patterns: "*.jpg; *.png" turns into "*.jpg
    // *.png".
    QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
        if (part == QLatin1String("*.*")) {
            part = QStringLiteral("*");
        }
    }
    return parts.join(QLatin1Char(' '));
}

// With several files chosen, the getters built on this describe the first one.
QFileInfo chosenFile(const std::vector<std::wstring>& chosen) {
    return chosen.empty() ? QFileInfo() : QFileInfo(QString::fromStdWString(chosen.front()));
}
} // namespace

// Walks the parts two at a time. "Backup (*.strg)|*.strg|All files (*.*)|*.*||" becomes "Backup
// (*.strg);;All files (*)", and "Text|*.txt" becomes "Text (*.txt)". A last part without a partner
// is ignored.
std::wstring qtFileFilter(const std::wstring& filter) {
    const QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // The closing "||" leaves an empty pair after the split, which ends the list.
        if (description.isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        const QString patterns = qtPatterns(parts[i + 1]);
        const QString written = QLatin1Char('(') + parts[i + 1].trimmed() + QLatin1Char(')');
        // A description that already shows its patterns keeps them where they are.
        if (description.endsWith(written)) {
            filters << description.left(description.size() - written.size()) + QLatin1Char('(') + patterns +
                           QLatin1Char(')');
        } else {
            filters << description + QLatin1String(" (") + patterns + QLatin1Char(')');
        }
    }
    return filters.join(QLatin1String(";;")).toStdWString();
}

CFileDialog::CFileDialog(bool openFileDialog, const std::wstring& defaultExtension,
                         const std::wstring& fileName, uint32_t flags, const std::wstring& filter,
                         CWnd* parent)
    : _open(openFileDialog), _defaultExtension(defaultExtension), _fileName(fileName), _flags(flags),
      _filter(filter), _parent(parent) {}

int CFileDialog::doModal() {
    // The top-level window is the parent, so the dialog belongs to the whole window even when a
    // child control opened it.
    QWidget* owner = _parent && _parent->widget() ? _parent->widget()->window() : nullptr;
    const std::wstring folder = _initialFolder.empty() ? startFolder(_kind) : _initialFolder;
    QFileDialog dialog(owner, QString::fromStdWString(_title), QString::fromStdWString(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection is tested first because ExistingFiles already demands that the files
    // exist. Both flags count only when opening; saving has to accept a name that does not exist
    // yet.
    if (_open && (_flags & OFN_ALLOWMULTISELECT)) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (_open && (_flags & OFN_FILEMUSTEXIST)) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setOption(QFileDialog::DontConfirmOverwrite, _open || !(_flags & OFN_OVERWRITEPROMPT));
    dialog.setDefaultSuffix(QString::fromStdWString(_defaultExtension));
    if (!_filter.empty()) {
        dialog.setNameFilter(QString::fromStdWString(qtFileFilter(_filter)));
    }
    if (!_fileName.empty()) {
        dialog.selectFile(QString::fromStdWString(_fileName));
    }
    applyStandardTexts(dialog);
    // Emptied before the dialog runs, so a cancel does not leave the previous choice behind.
    _chosen.clear();
    if (dialog.exec() != QDialog::Accepted) {
        return IDCANCEL;
    }
    for (const QString& file : dialog.selectedFiles()) {
        _chosen.push_back(file.toStdWString());
    }
    // Has to follow the loop above, since getFolderPath reads the first entry of the list.
    rememberFolder(_kind, getFolderPath());
    return _chosen.empty() ? IDCANCEL : IDOK;
}

std::wstring CFileDialog::getPathName() const {
    return _chosen.empty() ? std::wstring() : _chosen.front();
}

std::wstring CFileDialog::getFileName() const {
    return chosenFile(_chosen).fileName().toStdWString();
}

std::wstring CFileDialog::getFileTitle() const {
    // Only the last suffix is removed, matching getFileExt: "a.tar.gz" has the title "a.tar" and
    // the extension "gz".
    return chosenFile(_chosen).completeBaseName().toStdWString();
}

std::wstring CFileDialog::getFileExt() const {
    return chosenFile(_chosen).suffix().toStdWString();
}

std::wstring CFileDialog::getFolderPath() const {
    return _chosen.empty() ? std::wstring() : chosenFile(_chosen).absolutePath().toStdWString();
}

} // namespace platform::ui

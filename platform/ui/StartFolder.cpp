/*
 * Chooses where a dialog opens, first from a folder remembered per kind in this process, then from
 * the user's standard folders. rememberFolder fills that memory and startFolder reads it, both
 * under the same mutex.
 */
#include "platform/ui/StartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>
#include <mutex>

namespace platform::ui {
namespace {
std::mutex lastFoldersMutex;
std::map<FileKind, std::wstring> lastFolders;

QStandardPaths::StandardLocation locationOf(FileKind kind) {
    switch (kind) {
    case FileKind::Pictures: return QStandardPaths::PicturesLocation;
    case FileKind::Videos: return QStandardPaths::MoviesLocation;
    case FileKind::Downloads: return QStandardPaths::DownloadLocation;
    case FileKind::Documents: break;
    }
    return QStandardPaths::DocumentsLocation;
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

std::wstring startFolder(FileKind kind) {
    {
        std::lock_guard lock(lastFoldersMutex);
        const auto last = lastFolders.find(kind);
        // The remembered folder can have vanished since. It is then passed over but stays in the
        // map, so it counts again once it is back.
        if (last != lastFolders.end() && isFolder(QString::fromStdWString(last->second))) {
            return last->second;
        }
    }
    // The user folders of the desktop (user-dirs.dirs), read afresh each time; one that is missing gives home.
    const QString fitting = QStandardPaths::writableLocation(locationOf(kind));
    // The standard location can be empty or name a folder that does not exist.
    return (isFolder(fitting) ? fitting : QDir::homePath()).toStdWString();
}

void rememberFolder(FileKind kind, const std::wstring& folder) {
    if (folder.empty()) {
        return;
    }
    std::lock_guard lock(lastFoldersMutex);
    lastFolders[kind] = folder;
}

} // namespace platform::ui

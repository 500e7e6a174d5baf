/*
 * Finds database files in two folders and copies one across when the data folder lacks it.
 * needsCopy only answers the question; the caller then runs copyToTarget, which does not repeat
 * the check.
 */
#include "basekit/FolderPair.h"

#include <utility>

#include "basekit/Exception.h"
#include "basekit/File.h"
#include "platform/sys/CodePage.h"

namespace {
std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    std::wstring path = folder;
    // All trailing separators go, so "data//" and "x" give "data/x", and the root "/" gives "/x".
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) {
        path.pop_back();
    }
    return path + L"/" + name;
}
} // namespace

FolderPair::FolderPair(std::wstring sourceFolder, std::wstring dataFolder)
    : _sourceFolder(std::move(sourceFolder)), _dataFolder(std::move(dataFolder)) {}

std::wstring FolderPair::sourcePath(const std::wstring& name) const {
    return joinPath(_sourceFolder, name);
}

std::wstring FolderPair::targetPath(const std::wstring& name) const {
    return joinPath(_dataFolder, name);
}

bool FolderPair::needsCopy(const std::wstring& name) const {
    if (File::existsw(targetPath(name))) {
        return false;
    }
    try {
        File source;
        // Opening is the test, so a source that exists but cannot be read also answers false.
        source.openw(sourcePath(name), File::OpenRead);
        return true;
    } catch (const SystemException&) {
        return false;
    }
}

void FolderPair::copyToTarget(const std::wstring& name) const {
    File::copy(platform::sys::wideToUtf8(sourcePath(name)), platform::sys::wideToUtf8(targetPath(name)));
}

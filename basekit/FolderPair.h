#pragma once

#include <string>

// The folder the database files may come from and the per-user data folder they are copied into when
// the data folder lacks them. The helpers read the two folders and never change them.
class FolderPair {
public:
    FolderPair(std::wstring sourceFolder, std::wstring dataFolder);

    const std::wstring& getSourceFolder() const { return _sourceFolder; }
    const std::wstring& getDataFolder() const { return _dataFolder; }

    // "<folder>/<name>"; a trailing '/' or '\\' of the folder is not doubled.
    std::wstring sourcePath(const std::wstring& name) const;
    std::wstring targetPath(const std::wstring& name) const;
    // True when the data folder lacks the file and the source folder has one that can be read.
    bool needsCopy(const std::wstring& name) const;
    // Copies the file from the source folder into the data folder, replacing the one there; failures
    // go only to the debug output.
    void copyToTarget(const std::wstring& name) const;

private:
    std::wstring _sourceFolder;
    std::wstring _dataFolder;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/StartFolder.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// Options of the file dialogs, with their Windows values.
constexpr uint32_t OFN_READONLY = 0x00000001;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
constexpr uint32_t OFN_EXPLORER = 0x00080000;

// The open and save dialog. The filter is the system's: pairs of a description and patterns separated
// by '|' and ended by "||", e.g. "Backup (*.strg)|*.strg|All files (*.*)|*.*||". Without an initial
// folder it opens in the start folder of its kind (documents unless told otherwise).
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, const std::wstring& defaultExtension = std::wstring(),
                const std::wstring& fileName = std::wstring(),
                uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const std::wstring& filter = std::wstring(), CWnd* parent = nullptr);

    void setInitialFolder(const std::wstring& folder) { _initialFolder = folder; }
    void setKind(FileKind kind) { _kind = kind; }
    void setTitle(const std::wstring& title) { _title = title; }

    // IDOK with the chosen file(s), or IDCANCEL.
    int doModal();

    std::wstring getPathName() const;
    // The name with its extension, the name without it, the extension without the dot, the folder.
    std::wstring getFileName() const;
    std::wstring getFileTitle() const;
    std::wstring getFileExt() const;
    std::wstring getFolderPath() const;
    // Every file chosen (several with OFN_ALLOWMULTISELECT).
    const std::vector<std::wstring>& getPathNames() const { return _chosen; }

private:
    bool _open;
    std::wstring _defaultExtension;
    std::wstring _fileName;
    uint32_t _flags;
    std::wstring _filter;
    CWnd* _parent;
    std::wstring _initialFolder;
    FileKind _kind = FileKind::Documents;
    std::wstring _title;
    std::vector<std::wstring> _chosen;
};

// The Qt filter list of a filter in the system's syntax.
std::wstring qtFileFilter(const std::wstring& filter);

} // namespace platform::ui

#pragma once

#include <string>

#include "platform/ui/StartFolder.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// The folder dialog: true with the chosen folder in `folder`, which also names the folder to start in;
// an empty one starts in the start folder of the kind.
bool browseForFolder(CWnd* owner, const std::wstring& title, std::wstring& folder, FileKind kind);

} // namespace platform::ui

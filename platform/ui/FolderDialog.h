#pragma once

#include <string>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// The folder dialog: true with the chosen folder in `folder`, which also names the folder to start in.
bool browseForFolder(CWnd* owner, const std::wstring& title, std::wstring& folder);

} // namespace platform::ui

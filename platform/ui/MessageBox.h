#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// Message-box kinds, icons, default buttons and answers, with their Windows values.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_TOPMOST = 0x40000;

constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box over the owner (or over no window) and answers the button chosen (IDOK,
// IDCANCEL, IDYES, ...). Escape answers IDCANCEL where the box has a Cancel button, IDOK for a box with
// only OK, and does nothing otherwise.
int messageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, uint32_t type = MB_OK);

} // namespace platform::ui

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// A window class of the system: the widget its windows are made of, and the window object that a dialog
// makes for a control of that class.
struct StandardClass {
    std::wstring name;
    WindowClasses::Factory makeWidget;
    std::function<std::unique_ptr<CWnd>()> makeObject;
};

// "BUTTON", "STATIC", "EDIT", "COMBOBOX", "LISTBOX", the common controls and the dialog class "#32770".
const std::vector<StandardClass>& standardClasses();

// The object for a dialog control of the class (case-insensitive): the class's wrapper, or a plain CWnd
// for classes without one (the program's own classes, copies of system classes).
std::unique_ptr<CWnd> makeControlObject(const std::wstring& className);

} // namespace platform::ui

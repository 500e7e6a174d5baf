#pragma once

#include <functional>
#include <string>

#include "platform/ui/Dialog.h"

// The default resources as the program finds them: English texts, the default theme and its edition.
void useDefaultResources();

// Runs the step inside the dialog's modal loop once it shows.
void whenShown(platform::ui::CDialog& dialog, std::function<void()> step);

// Answers the next message box with its first button and hands over its text.
void answerMessageBox(std::wstring& text);

// Renders the window into a PNG file under the build folder's tests folder.
void renderForLooking(platform::ui::CWnd& window, const std::string& name);

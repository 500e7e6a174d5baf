#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QFileDialog;
class QLocale;

namespace platform::ui {

// The texts that the system's own boxes and dialogs carry: the message boxes' buttons and the file
// dialogs' labels, buttons and columns.
enum class StandardText {
    Ok, Cancel, Yes, No, Abort, Retry, Ignore,
    Open, Save, LookIn, FileName, FileType, Folder, Name, Size, Type, DateModified,
};

// Where those texts and the language of the locale-dependent controls (the date-time pickers' AM/PM)
// come from: the program answers from its own language tables. An empty text keeps the toolkit's own;
// a language id of 0 keeps the system's locale.
struct ControlLanguage {
    std::function<std::wstring(StandardText)> text;
    std::function<int32_t()> languageId;
};
void setControlLanguage(ControlLanguage language);

// The program's text of the role, or an empty text.
std::wstring standardText(StandardText text);
// The locale of the program's language (Windows language id), or the system's without one.
QLocale controlLocale();
// Puts the program's texts on a file dialog that is about to be shown.
void applyStandardTexts(QFileDialog& dialog);

} // namespace platform::ui

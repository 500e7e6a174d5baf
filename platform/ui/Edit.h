#pragma once

#include <string>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QLineEdit;
class QString;
class QWidget;

namespace platform::ui {

// The system edit control: single line, or several lines with ES_MULTILINE (lines separated by CR LF in
// the window text); ES_PASSWORD hides the text, ES_NUMBER takes digits only, ES_READONLY refuses input.
// The parent is told of every change of the text (WM_COMMAND with EN_CHANGE) and of focus (EN_SETFOCUS,
// EN_KILLFOCUS).
class CEdit : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"EDIT";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // At most `count` characters typed (0: no limit of its own); the text already there is kept, and so is
    // a longer text the program sets.
    void limitText(int32_t count);
    int32_t getLimitText() const;
    void setReadOnly(bool readOnly);
    // Selects characters start to end (exclusive); end -1 selects to the end.
    void setSel(int32_t start, int32_t end);
    void getSel(int32_t& start, int32_t& end) const;
    void replaceSel(const std::wstring& text);
};

// Sets a single-line edit's text whole, whatever its limit: the limit holds what the user types.
void setLineText(QLineEdit& line, const QString& text);

} // namespace platform::ui

/*
 * Builds the edit control on a QLineEdit or, with ES_MULTILINE, on a QPlainTextEdit, and reports
 * text and focus changes to the parent as WM_COMMAND notifications. The text limit is kept as a
 * property on the widget, because it binds typing but not text set by the program. A single line
 * enforces it through its maximum length, which setLineText and limitText stretch when the text is
 * longer. Several lines have no such length, so a change is measured as it happens and its excess
 * is removed afterwards. The selection methods pick the widget type at run time and do nothing
 * without a widget.
 */
#include "platform/ui/Edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
// The largest text of an edit control without a limit of its own.
constexpr int32_t kNoLimit = 0x7FFFFFFE;
// Holds the limit apart from QLineEdit::maxLength, which can be larger while a long program text
// is shown. A widget without the property has no limit of its own.
const char* const kLimitProperty = "dvrTextLimit";

template <class Base> class EditWidget : public WndWidget<Base> {
public:
    explicit EditWidget(CWnd& owner) : WndWidget<Base>(owner) {}

protected:
    void focusInEvent(QFocusEvent* event) override {
        // Qt's own focus handling runs first, so the parent hears of the focus when the widget is
        // already up to date.
        Base::focusInEvent(event);
        if (CWnd* window = this->owner()) {
            window->notifyParentCommand(EN_SETFOCUS);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        Base::focusOutEvent(event);
        if (CWnd* window = this->owner()) {
            window->notifyParentCommand(EN_KILLFOCUS);
        }
    }
};

int32_t limitOf(const QWidget* widget) {
    const QVariant limit = widget->property(kLimitProperty);
    return limit.isValid() ? limit.toInt() : kNoLimit;
}

// The characters of a user's change to a multi-line edit that its limit refuses: the end of what was
// inserted. A text set by the program (signals blocked) is kept whole, and so is the text already there.
struct Refused {
    int32_t end = 0;
    int32_t count = 0;
};

// The limit in force is the larger of the set limit and the length before the change, so text
// already too long may stay but not grow. Example: with limit 10 and 8 characters, pasting 5 at
// position 3 gives length 13, before 8 and excess 3; the result {8, 3} names characters 5 to 8,
// the tail of the paste. A pure deletion has no excess.
Refused refusedOf(const QPlainTextEdit* edit, int position, int removed, int added) {
    if (edit->signalsBlocked()) {
        return {};
    }
    // characterCount includes the document's closing paragraph separator, which is not text.
    const int32_t length = static_cast<int32_t>(edit->document()->characterCount()) - 1;
    const int32_t before = length - added + removed;
    const int32_t excess = std::min(added, length - std::max(limitOf(edit), before));
    return excess > 0 ? Refused{position + added, excess} : Refused{};
}

void refuse(QPlainTextEdit* edit, const Refused& refused) {
    // Keeps this removal from raising textChanged again. The document still emits contentsChange,
    // but refusedOf sees the blocked signals and answers with nothing refused.
    const QSignalBlocker blocker(edit);
    QTextCursor cursor(edit->document());
    cursor.setPosition(refused.end - refused.count);
    cursor.setPosition(refused.end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
} // namespace

void setLineText(QLineEdit& line, const QString& text) {
    // Raised before and lowered after the text is set, so that neither step cuts a text.
    const int32_t fit = std::max(limitOf(&line), static_cast<int32_t>(text.size()));
    if (fit > line.maxLength()) {
        line.setMaxLength(fit);
    }
    line.setText(text);
    if (fit != line.maxLength()) {
        line.setMaxLength(fit);
    }
}

// The signal handlers capture the owner by reference, so it has to stay alive as long as the
// widget can emit changes.
QWidget* CEdit::makeWidget(CWnd& owner) {
    const uint32_t style = owner.getStyle();
    if (style & ES_MULTILINE) {
        auto* edit = new EditWidget<QPlainTextEdit>(owner);
        edit->setReadOnly(style & ES_READONLY);
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
        // The refusal waits for the change's end, when the document may be edited again.
        auto refused = std::make_shared<Refused>();
        QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                         [edit, refused](int position, int removed, int added) {
                             *refused = refusedOf(edit, position, removed, added);
                         });
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, refused, &owner] {
            // The excess goes before the parent is notified, so a parent that reads the text on
            // EN_CHANGE finds it within the limit.
            if (refused->count > 0) {
                refuse(edit, std::exchange(*refused, Refused{}));
            }
            owner.notifyParentCommand(EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new EditWidget<QLineEdit>(owner);
    edit->setReadOnly(style & ES_READONLY);
    // QLineEdit starts with a maximum of 32767 characters, which would cut longer texts.
    edit->setMaxLength(kNoLimit);
    if (style & ES_PASSWORD) {
        edit->setEchoMode(QLineEdit::Password);
    }
    if (style & ES_NUMBER) {
        // The pattern also matches an empty text, so the user can clear the field.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    edit->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter
                       : (style & ES_RIGHT) ? Qt::AlignRight
                                            : Qt::AlignLeft);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&owner] { owner.notifyParentCommand(EN_CHANGE); });
    return edit;
}

bool CEdit::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

void CEdit::limitText(int32_t count) {
    // Zero and negative counts both remove the limit.
    const int32_t limit = count > 0 ? count : kNoLimit;
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // A limit below the present text keeps the text, as the system does.
        line->setProperty(kLimitProperty, limit);
        line->setMaxLength(std::max(limit, static_cast<int32_t>(line->text().size())));
    } else if (QWidget* edit = widget()) {
        // Nothing is cut here; refusedOf reads the property at the next change by the user.
        edit->setProperty(kLimitProperty, limit);
    }
}

int32_t CEdit::getLimitText() const {
    // Reports the limit that was set, not the maximum length that may be stretched for a longer
    // text.
    return widget() ? limitOf(widget()) : 0;
}

void CEdit::setReadOnly(bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        line->setReadOnly(readOnly);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        text->setReadOnly(readOnly);
    }
}

// Out-of-range values are brought into the text: with 10 characters, (2, -1) and (2, 50) both
// select 2 to 10. The caret ends up at `end`, so an end before the start selects backwards; (8, 3)
// hands QLineEdit the length -5.
void CEdit::setSel(int32_t start, int32_t end) {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        const int32_t length = static_cast<int32_t>(line->text().size());
        const int32_t to = end < 0 || end > length ? length : end;
        const int32_t from = std::clamp(start, 0, length);
        line->setSelection(from, to - from);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = text->textCursor();
        const int32_t length = static_cast<int32_t>(text->toPlainText().size());
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(end < 0 || end > length ? length : end, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }
}

void CEdit::getSel(int32_t& start, int32_t& end) const {
    start = end = 0;
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // QLineEdit gives -1 as the selection start when nothing is selected, so the caret
        // position stands in for both ends.
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        const QTextCursor cursor = text->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    }
}

void CEdit::replaceSel(const std::wstring& value) {
    const QString text = QString::fromStdWString(value);
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // Inserts as if typed: the selection is replaced, and the maximum length and the digit
        // validator apply. The multi-line branch likewise passes through the limit handlers,
        // unless signals are blocked.
        line->insert(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget())) {
        multi->insertPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

} // namespace platform::ui

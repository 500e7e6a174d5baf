#include "platform/ui/Edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
// The largest text of an edit control without a limit of its own.
constexpr int32_t kNoLimit = 0x7FFFFFFE;
const char* const kLimitProperty = "dvrTextLimit";

template <class Base> class EditWidget : public WndWidget<Base> {
public:
    explicit EditWidget(CWnd& owner) : WndWidget<Base>(owner) {}

protected:
    void focusInEvent(QFocusEvent* event) override {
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

// A multi-line edit keeps its limit by cutting what was typed beyond it.
void enforceLimit(QPlainTextEdit* edit) {
    const int32_t limit = limitOf(edit);
    const QString text = edit->toPlainText();
    if (text.size() > limit) {
        const QSignalBlocker blocker(edit);
        edit->setPlainText(text.left(limit));
        edit->moveCursor(QTextCursor::End);
    }
}
} // namespace

QWidget* CEdit::makeWidget(CWnd& owner) {
    const uint32_t style = owner.getStyle();
    if (style & ES_MULTILINE) {
        auto* edit = new EditWidget<QPlainTextEdit>(owner);
        edit->setReadOnly(style & ES_READONLY);
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, &owner] {
            enforceLimit(edit);
            owner.notifyParentCommand(EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new EditWidget<QLineEdit>(owner);
    edit->setReadOnly(style & ES_READONLY);
    edit->setMaxLength(kNoLimit);
    if (style & ES_PASSWORD) {
        edit->setEchoMode(QLineEdit::Password);
    }
    if (style & ES_NUMBER) {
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
    const int32_t limit = count > 0 ? count : kNoLimit;
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // A limit below the present text keeps the text, as the system does.
        line->setProperty(kLimitProperty, limit);
        line->setMaxLength(std::max(limit, static_cast<int32_t>(line->text().size())));
    } else if (QWidget* edit = widget()) {
        edit->setProperty(kLimitProperty, limit);
    }
}

int32_t CEdit::getLimitText() const {
    return widget() ? limitOf(widget()) : 0;
}

void CEdit::setReadOnly(bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        line->setReadOnly(readOnly);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        text->setReadOnly(readOnly);
    }
}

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
        line->insert(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget())) {
        multi->insertPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

} // namespace platform::ui

/*
 * Reaches through a CEdit to its Qt widget to set what the control itself does not offer: the text
 * rectangle, the colours and the frame. The rectangle exists for multi-line edits only; for others
 * it reads as the client area and setting it does nothing.
 */
#include "platform/ui/EditSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace platform::ui {
namespace {
QPlainTextEdit* multiLineOf(const CEdit& edit) {
    return qobject_cast<QPlainTextEdit*>(edit.widget());
}

// The text area of a multi-line edit is its viewport, placed by the scroll area's viewport margins.
struct MarginAccess : QPlainTextEdit {
    using QAbstractScrollArea::setViewportMargins;
};
} // namespace

CRect getEditRect(const CEdit& edit) {
    const QPlainTextEdit* text = multiLineOf(edit);
    if (!text) {
        return edit.getClientRect();
    }
    const QRect area = text->viewport()->geometry();
    return CRect(CPoint(area.x(), area.y()), CSize(area.width(), area.height()));
}

void setEditRect(CEdit& edit, const CRect& rect) {
    QPlainTextEdit* text = multiLineOf(edit);
    if (!text) {
        return;
    }
    // The document's own margin would push the text away from the rectangle's top left corner.
    text->document()->setDocumentMargin(0);
    // Margins are distances from the client edges: in a 200 by 100 client area, the rectangle (10,
    // 5, 190, 95) gives 10, 5, 10 and 5.
    const CRect client = edit.getClientRect();
    // setViewportMargins is protected in Qt. The using-declaration makes it nameable, and the
    // pointer has the base class's type, so it can be called on the real edit without casting it
    // to MarginAccess.
    void (QAbstractScrollArea::*setMargins)(int, int, int, int) = &MarginAccess::setViewportMargins;
    (text->*setMargins)(rect.left, rect.top, client.right - rect.right, client.bottom - rect.bottom);
}

void setEditColors(CEdit& edit, gfx::COLORREF text, gfx::COLORREF background) {
    QWidget* widget = edit.widget();
    if (!widget) {
        return;
    }
    QPalette palette = widget->palette();
    // Setting each group keeps the colours the same when the edit loses the focus or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, gfx::toQColor(background));
        palette.setColor(group, QPalette::Window, gfx::toQColor(background));
        palette.setColor(group, QPalette::Text, gfx::toQColor(text));
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void removeEditFrame(CEdit& edit) {
    if (QPlainTextEdit* text = multiLineOf(edit)) {
        text->setFrameShape(QFrame::NoFrame);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->document()->setDocumentMargin(0);
    } else if (auto* line = qobject_cast<QLineEdit*>(edit.widget())) {
        line->setFrame(false);
    }
}

} // namespace platform::ui

/*
 * Translates system cursor identifiers to Qt cursor shapes and back through one table, and sets
 * the cursor on a window's widget. A window without a widget is left alone when a cursor is set
 * and reads as the arrow. The wait cursor acts on the whole application and leaves the cursors of
 * the windows as they are.
 */
#include "platform/ui/Cursors.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace platform::ui {
namespace {
struct CursorShape {
    uint32_t cursor;
    Qt::CursorShape shape;
};
// Searched in both directions, so an identifier or shape listed twice would make the two disagree:
// setting takes the last match, reading the first.
constexpr CursorShape kShapes[] = {
    {IDC_ARROW, Qt::ArrowCursor},    {IDC_IBEAM, Qt::IBeamCursor},        {IDC_WAIT, Qt::WaitCursor},
    {IDC_CROSS, Qt::CrossCursor},    {IDC_SIZENWSE, Qt::SizeFDiagCursor}, {IDC_SIZENESW, Qt::SizeBDiagCursor},
    {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_NO, Qt::ForbiddenCursor},   {IDC_HAND, Qt::PointingHandCursor},
};
} // namespace

void setWindowCursor(CWnd& window, uint32_t cursor) {
    if (!window.widget()) {
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (const CursorShape& entry : kShapes) {
        if (entry.cursor == cursor) {
            shape = entry.shape;
        }
    }
    window.widget()->setCursor(shape);
}

CCursor::CCursor(const QImage& image, int32_t hotX, int32_t hotY)
    : _cursor(std::make_unique<QCursor>(QPixmap::fromImage(image), hotX, hotY)) {}

CCursor::~CCursor() = default;

void setWindowCursor(CWnd& window, const CCursor& cursor) {
    if (window.widget()) {
        window.widget()->setCursor(cursor.cursor());
    }
}

uint32_t getWindowCursor(const CWnd& window) {
    const Qt::CursorShape shape = window.widget() ? window.widget()->cursor().shape() : Qt::ArrowCursor;
    if (shape == Qt::BitmapCursor) {
        return 0;
    }
    for (const CursorShape& entry : kShapes) {
        if (entry.shape == shape) {
            return entry.cursor;
        }
    }
    // A shape that is not in the table reads as the arrow.
    return IDC_ARROW;
}

CWaitCursor::CWaitCursor() {
    // Qt keeps override cursors on a stack, so nested objects each push one and the wait cursor
    // stays until the outermost is gone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace platform::ui

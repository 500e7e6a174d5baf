/*
 * Sets and reads a window's font by converting between gfx::Font and the QFont of the window's
 * widget. Without a widget, setting does nothing, reading describes a default QFont and the text
 * height is 0.
 */
#include "platform/ui/WindowFont.h"

#include <QFontMetrics>
#include <QWidget>

namespace platform::ui {

void setWindowFont(CWnd& window, const gfx::Font& font, bool redraw) {
    QWidget* widget = window.widget();
    if (!widget) {
        return;
    }
    widget->setFont(font.qfont());
    if (redraw) {
        widget->update();
    }
}

gfx::Font getWindowFont(const CWnd& window) {
    const QFont font = window.widget() ? window.widget()->font() : QFont();
    const int32_t style = (font.bold() ? gfx::FontStyleBold : 0) | (font.italic() ? gfx::FontStyleItalic : 0);
    // Qt gives pixelSize() as -1 for a font sized in points, so this test keeps the unit the font
    // was set in.
    if (font.pixelSize() > 0) {
        return gfx::Font(font.family().toStdWString(), static_cast<float>(font.pixelSize()), style,
                         gfx::FontUnit::Pixel);
    }
    return gfx::Font(font.family().toStdWString(), static_cast<float>(font.pointSizeF()), style,
                     gfx::FontUnit::Point);
}

int32_t getWindowTextHeight(const CWnd& window) {
    return window.widget() ? QFontMetrics(window.widget()->font()).height() : 0;
}

} // namespace platform::ui

/*
 * Measures text with Qt's metrics of the font: advance as width, line height as height whatever
 * the text.
 */
#include "platform/gfx/MeasureString.h"

#include <QFontMetricsF>
#include <QString>

namespace platform::gfx {

SizeF measureString(const std::wstring& text, const Font& font) {
    const QFontMetricsF metrics(font.qfont());
    return {static_cast<float>(metrics.horizontalAdvance(QString::fromStdWString(text))),
            static_cast<float>(metrics.height())};
}

} // namespace platform::gfx

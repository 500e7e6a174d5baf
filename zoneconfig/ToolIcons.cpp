/*
 * Draws a small tool icon in code, picking the strokes by index, and makes the background
 * transparent through a colour mask.
 */
#include "zoneconfig/ToolIcons.h"

#include <QBitmap>
#include <QPainter>

namespace zoneconfig {

QPixmap toolIcon(int index) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    const QColor ink(20, 60, 140);
    painter.setPen(QPen(ink, 2));
    switch (index) {
    case 0:
        painter.drawLine(3, 8, 13, 8);
        painter.drawLine(8, 3, 8, 13);
        break;
    case 1:
        painter.drawLine(3, 8, 13, 8);
        break;
    case 2:
        painter.fillRect(5, 5, 6, 6, ink);
        break;
    case 3:
        painter.setPen(QPen(ink, 1, Qt::DashLine));
        painter.drawRect(2, 3, 11, 9);
        break;
    case 4:
        // Steps of 4 from 2 give 2, 6 and 10: nine 3-pixel squares with 1-pixel gaps.
        for (int y = 2; y < 14; y += 4) {
            for (int x = 2; x < 14; x += 4) {
                painter.fillRect(x, y, 3, 3, ink);
            }
        }
        break;
    case 5:
        // Qt counts angles in sixteenths of a degree, so this arc runs from 30 to 330 degrees and
        // leaves its gap on the right.
        painter.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16);
        painter.drawLine(12, 2, 12, 6);
        break;
    default:
        painter.drawLine(8, 13, 8, 3);
        painter.drawLine(8, 3, 4, 7);
        painter.drawLine(8, 3, 12, 7);
        break;
    }
    // Painting must end before the image is converted.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    return pixmap;
}

} // namespace zoneconfig

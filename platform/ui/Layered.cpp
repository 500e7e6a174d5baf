#include "platform/ui/Layered.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace platform::ui {
namespace {
const char* const kLayeredProperty = "dvrLayered";
const char* const kKeyProperty = "dvrLayerKey";
const char* const kAlphaProperty = "dvrLayerAlpha";
const char* const kFlagsProperty = "dvrLayerFlags";
} // namespace

void setLayered(CWnd& window, bool layered) {
    QWidget* widget = window.widget();
    if (!widget) {
        return;
    }
    widget->setProperty(kLayeredProperty, layered);
    if (!layered) {
        widget->setProperty(kFlagsProperty, QVariant());
        widget->setWindowOpacity(1.0);
        widget->clearMask();
    }
}

bool isLayered(const CWnd& window) {
    return window.widget() && window.widget()->property(kLayeredProperty).toBool();
}

bool setLayeredWindowAttributes(CWnd& window, gfx::COLORREF key, uint8_t alpha, uint32_t flags) {
    QWidget* widget = window.widget();
    if (!widget || !isLayered(window)) {
        return false;
    }
    widget->setProperty(kKeyProperty, key);
    widget->setProperty(kAlphaProperty, alpha);
    widget->setProperty(kFlagsProperty, flags);
    widget->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
    widget->clearMask();
    if (flags & LWA_COLORKEY) {
        const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb keyPixel = qRgb(gfx::getRValue(key), gfx::getGValue(key), gfx::getBValue(key));
        const QRegion visible(QBitmap::fromImage(picture.createMaskFromColor(keyPixel, Qt::MaskInColor)));
        if (visible.isEmpty()) {
            // Qt takes an empty mask for none: a window of nothing but the key colour is shown as nothing.
            widget->setWindowOpacity(0.0);
        } else {
            widget->setMask(visible);
        }
    }
    return true;
}

bool getLayeredWindowAttributes(const CWnd& window, LayeredAttributes& attributes) {
    const QWidget* widget = window.widget();
    if (!widget || !isLayered(window) || !widget->property(kFlagsProperty).isValid()) {
        return false;
    }
    attributes.key = widget->property(kKeyProperty).toUInt();
    attributes.alpha = static_cast<uint8_t>(widget->property(kAlphaProperty).toUInt());
    attributes.flags = widget->property(kFlagsProperty).toUInt();
    return true;
}

} // namespace platform::ui

#include "platform/ui/Layered.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPointer>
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
const char* const kFollowerName = "dvrColorKeyFollower";

// Cuts the key colour out of what the window shows now. Qt takes an empty mask for none: a window of nothing
// but the key colour is shown as nothing.
void cutOutKey(QWidget* widget, QRgb keyPixel, double opacity) {
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion visible(QBitmap::fromImage(picture.createMaskFromColor(keyPixel, Qt::MaskInColor)));
    if (visible.isEmpty()) {
        widget->setWindowOpacity(0.0);
        return;
    }
    widget->setWindowOpacity(opacity);
    if (visible != widget->mask()) {
        widget->setMask(visible);
    }
}

// Keeps the cut-out of a colour-keyed window following what it paints, as the key applies to every
// picture the window shows, not to the one it showed when the key was set.
class ColorKeyFollower : public QObject {
public:
    ColorKeyFollower(QWidget* widget, QRgb keyPixel, double opacity)
        : QObject(widget), _widget(widget), _keyPixel(keyPixel), _opacity(opacity) {
        setObjectName(kFollowerName);
        widget->installEventFilter(this);
    }
    void cutOut() {
        _cutting = true;
        cutOutKey(_widget, _keyPixel, _opacity);
        _cutting = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _widget && event->type() == QEvent::Paint && !_cutting && !_pending) {
            _pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    _pending = false;
                    if (_widget && _widget->isVisible()) {
                        cutOut();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> _widget;
    QRgb _keyPixel;
    double _opacity;
    bool _cutting = false;
    bool _pending = false;
};

void stopFollowing(QWidget* widget) {
    for (QObject* follower : widget->findChildren<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly)) {
        widget->removeEventFilter(follower);
        delete follower;
    }
}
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
        stopFollowing(widget);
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
    const double opacity = (flags & LWA_ALPHA) ? alpha / 255.0 : 1.0;
    widget->setWindowOpacity(opacity);
    stopFollowing(widget);
    widget->clearMask();
    if (flags & LWA_COLORKEY) {
        const QRgb keyPixel = qRgb(gfx::getRValue(key), gfx::getGValue(key), gfx::getBValue(key));
        (new ColorKeyFollower(widget, keyPixel, opacity))->cutOut();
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

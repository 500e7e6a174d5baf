#include "platform/ui/Layered.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace platform::ui {
namespace {
const char* const kLayeredProperty = "dvrLayered";
const char* const kKeyProperty = "dvrLayerKey";
const char* const kAlphaProperty = "dvrLayerAlpha";
const char* const kFlagsProperty = "dvrLayerFlags";
const char* const kFollowerName = "dvrColorKeyFollower";

// The key is cut out of the native window's shape, not set as the widget's mask: Qt paints a widget only
// inside its own mask, so that what a masked window paints where its key colour was would never reach the
// window, and would not show when the cut-out moves. The native shape only clips what the window shows.
QWindow* nativeWindow(QWidget* widget) {
    if (!widget->isWindow()) {
        return nullptr;
    }
    widget->winId();
    return widget->windowHandle();
}

// A shape that lies wholly outside the window: it shows nothing. An empty region would be no shape at all,
// and a window's opacity hides it only where a compositor honours it.
const QRegion& nothingShown() {
    static const QRegion nothing(QRect(-1, -1, 1, 1));
    return nothing;
}

void clearCutOut(QWidget* widget) {
    // A window not made yet has no shape to clear.
    if (QWindow* window = widget->isWindow() ? widget->windowHandle() : nullptr) {
        window->setMask(QRegion());
    }
}

// Cuts the key colour out of what the window shows now.
void cutOutKey(QWidget* widget, QRgb keyPixel) {
    QWindow* window = nativeWindow(widget);
    if (!window) {
        return;
    }
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRegion visible(QBitmap::fromImage(picture.createMaskFromColor(keyPixel, Qt::MaskInColor)));
    if (visible.isEmpty()) {
        visible = nothingShown();
    }
    if (visible != window->mask()) {
        window->setMask(visible);
    }
}

// Keeps the cut-out of a colour-keyed window following what it paints, as the key applies to every
// picture the window shows, not to the one it showed when the key was set.
class ColorKeyFollower : public QObject {
public:
    ColorKeyFollower(QWidget* widget, QRgb keyPixel) : QObject(widget), _widget(widget), _keyPixel(keyPixel) {
        setObjectName(kFollowerName);
        widget->installEventFilter(this);
    }
    void cutOut() {
        _cutting = true;
        cutOutKey(_widget, _keyPixel);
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
        clearCutOut(widget);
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
    clearCutOut(widget);
    if (flags & LWA_COLORKEY) {
        const QRgb keyPixel = qRgb(gfx::getRValue(key), gfx::getGValue(key), gfx::getBValue(key));
        (new ColorKeyFollower(widget, keyPixel))->cutOut();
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

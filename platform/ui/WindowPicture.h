#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"

class QPainter;
class QThread;
class QWidget;

namespace platform::ui {

// The picture a window shows over its client area, in place of the display's primary surface: drawing
// threads present parts of their pictures into it, and the window's thread paints it. While it is
// attached, the window's paint first runs the window's WM_PAINT handler, then shows the picture; what that
// handler presents shows in the same paint and asks for no other.
class WindowPicture {
public:
    WindowPicture();
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;
    // On the attached window's thread.
    ~WindowPicture();

    // Shows the picture in the window from now on (0 shows it nowhere); on the window's thread.
    void attach(HWND window);
    HWND window() const { return _window.load(); }

    // A new size; the picture is black afterwards. Any thread.
    void resize(gfx::CSize size);
    gfx::CSize size() const;
    // Copies a rect of a 32-bit or 24-bit picture into the same rect of this one and asks the window to
    // repaint it. With an overlay (32-bit, as large as the source), the overlay's pixels that are not of
    // the key colour (0x00RRGGBB) cover the source's: inside overlayParts only when given (the overlay
    // holds the key everywhere else), else anywhere. Any thread.
    void present(const QImage& source, const gfx::CRect& rect, const QImage* overlay = nullptr,
                 uint32_t overlayKey = 0, const QRegion* overlayParts = nullptr);
    // What present writes, into a picture of the caller's.
    static void composeInto(QImage& picture, const QImage& source, const gfx::CRect& rect, const QImage* overlay,
                            uint32_t overlayKey, const QRegion* overlayParts);

    // Writes the parts of a picture: with composeInto, from its owner's pictures as they are then.
    using Composer = std::function<void(QImage& picture, const QRegion& parts)>;
    // From now on (null: no longer) the picture is its composer's: the window's paint has the composer write
    // the rects it repaints straight into what the window shows, on the window's thread, so that what
    // changes many times between two paints is written once and the picture keeps no pixels of its own
    // (present is not for it). The composer's owner keeps resize from running while it composes. Waits for
    // a compose under way. Any thread.
    void setComposer(Composer composer);
    // Tells the present observer of a rect the composer will write anew and asks the window to repaint it.
    // Any thread.
    void invalidate(const gfx::CRect& rect);

    // A copy of the picture; with a composer, all of it as the composer writes it now.
    QImage snapshot() const;

    // Told of every present of every picture after its pixels are in (the window and the rect), on the
    // presenting thread; null tells nothing. Benchmarks count what reaches the screen with it.
    using PresentObserver = void (*)(HWND window, const gfx::CRect& rect);
    static void setPresentObserver(PresentObserver observer);

private:
    class PaintFilter;
    friend class PaintFilter;
    void paint(QWidget& widget, const QRegion& area);
    // Has the composer write the parts (inside the picture) where the painter draws; under the compose lock.
    void paintComposed(QPainter& painter, const QRegion& parts);
    // The pixels of its own, black where new; under the picture's lock.
    QImage& pixels();
    static void copyParts(QPainter& painter, const QImage& image, const QRegion& parts);
    // Tells the observer of a rect shown and asks the window to repaint it.
    void shown(const gfx::CRect& rect);

    mutable std::mutex _mutex;
    gfx::CSize _size{1, 1};
    // The pixels, without a composer; with one, only where the window's paint cannot write into what it
    // shows.
    QImage _image;
    // One compose at a time; taken before the picture's lock.
    mutable std::mutex _composeMutex;
    Composer _composer;
    std::atomic<HWND> _window{0};
    QPointer<QWidget> _widget;
    bool _widgetWasOpaque = false;
    std::unique_ptr<PaintFilter> _filter;
    std::atomic<QThread*> _owner{nullptr};
    std::atomic<bool> _painting{false};
};

} // namespace platform::ui

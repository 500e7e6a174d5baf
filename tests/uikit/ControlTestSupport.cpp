/*
 * Gives the control tests a parent window that records what its children send, a store for theme
 * images and fonts, rendering to an image, and simulated mouse input. A test typically sends input
 * through the mouse functions, calls pump() to let queued messages and Qt events run, then reads
 * the parent's notices or the rendered pixels. Mouse positions are given relative to the control
 * and converted to its top-level window.
 */
#include "ControlTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/ui/ScrollInfo.h"
#include "uikit/ControlClasses.h"

using namespace platform::ui;

namespace uikit_test {

Parent::Parent(int32_t width, int32_t height) {
    create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(CPoint(0, 0), CSize(width, height)), nullptr, 0);
}

// Commands, notifications and scroll messages are recorded and answered with 0 here; everything
// else goes to the base class and leaves no notice.
LRESULT Parent::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    Notice notice;
    notice.message = message;
    notice.wParam = wParam;
    switch (message) {
    case WM_COMMAND:
        // WM_COMMAND packs two values in wParam, the control's id in the low word and the
        // notification code in the high word; lParam is the sender's handle.
        notice.id = loWord(wParam);
        notice.code = hiWord(wParam);
        notice.from = static_cast<HWND>(lParam);
        break;
    case WM_NOTIFY: {
        // The header belongs to the sender and need not outlive the call, so its fields are copied
        // into the notice.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        notice.id = static_cast<uint32_t>(header->idFrom);
        notice.notifyCode = header->code;
        notice.from = header->hwndFrom;
        break;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        notice.code = loWord(wParam);
        // A scroll bar only reports what the user did; its owner has to set the new position. With
        // followScrolls the parent does so: from position 10 with a page of 5, SB_PAGEDOWN gives
        // 15. The result is not limited to the range here.
        if (followScrolls) {
            const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
            SCROLLINFO info;
            getScrollInfo(*this, bar, info);
            int32_t position = info.nPos;
            switch (loWord(wParam)) {
            case SB_LINEUP:
                position -= 1;
                break;
            case SB_LINEDOWN:
                position += 1;
                break;
            case SB_PAGEUP:
                position -= static_cast<int32_t>(info.nPage);
                break;
            case SB_PAGEDOWN:
                position += static_cast<int32_t>(info.nPage);
                break;
            case SB_THUMBTRACK:
                // The thumb position travels in the high word, so it is limited to 16 bits.
                position = hiWord(wParam);
                break;
            default:
                break;
            }
            setScrollPos(*this, bar, position);
        }
        break;
    default:
        return CWnd::windowProc(message, wParam, lParam);
    }
    // Stored before the callback runs, so the callback already finds this notice in the parent's
    // lists.
    _notices.push_back(notice);
    if (onNotice) {
        onNotice(notice);
    }
    return 0;
}

namespace {
std::vector<Notice> only(const std::vector<Notice>& all, std::initializer_list<uint32_t> messages) {
    std::vector<Notice> out;
    for (const Notice& notice : all) {
        // Keeps the order of arrival, also when several message kinds are asked for.
        for (uint32_t message : messages) {
            if (notice.message == message) {
                out.push_back(notice);
            }
        }
    }
    return out;
}
} // namespace

std::vector<Notice> Parent::commands() const {
    return only(_notices, {WM_COMMAND});
}
std::vector<Notice> Parent::notifications() const {
    return only(_notices, {WM_NOTIFY});
}
int Parent::notificationCount(int32_t notifyCode) const {
    int count = 0;
    for (const Notice& n : notifications()) {
        count += n.notifyCode == notifyCode ? 1 : 0;
    }
    return count;
}
std::vector<Notice> Parent::scrolls() const {
    return only(_notices, {WM_VSCROLL, WM_HSCROLL});
}

const platform::gfx::Bitmap* Theme::image(int32_t width, int32_t height, QColor color) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return image(picture);
}

const platform::gfx::Bitmap* Theme::image(QImage picture) {
    // The theme owns the bitmap and hands out a pointer to it, so the theme must outlive the
    // controls that draw with it.
    _images.emplace_back(std::move(picture));
    return &_images.back();
}

// Three greys tell key 0, keys 1 to 8 and key 9 apart in a rendered bar; keys 1 to 8 look alike.
void Theme::scrollBarImages(LnfAttributes& bar) {
    bar.stateImages[0] = image(15, 40, QColor(40, 40, 40));
    for (int32_t key = 1; key <= 8; ++key) {
        bar.stateImages[key] = image(15, 15, QColor(90, 90, 90));
    }
    bar.stateImages[9] = image(15, 15, QColor(160, 160, 160));
}

const platform::gfx::Font* Theme::font(const std::wstring& face, float points) {
    _fonts.emplace_back(face, points);
    return &_fonts.back();
}

QImage render(CWnd& window, const std::string& name) {
    // The path is relative to the working directory, where the pictures remain for viewing.
    QDir().mkpath(QStringLiteral("uikit_png"));
    const std::string path = "uikit_png/" + name + ".png";
    if (!renderToPng(window, path)) {
        // A null image has an empty area, so countColor() finds 0 pixels in it.
        return QImage();
    }
    return QImage(QString::fromStdString(path));
}

void pump(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The body runs at least once, so pump(0) still handles what is waiting.
    do {
        pumpMessages();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (milliseconds > 0) {
            QTest::qWait(1);
        }
    } while (timer.elapsed() < milliseconds);
    // Qt events handled in the last pass may have queued further messages.
    pumpMessages();
}

bool near(QColor actual, QColor expected, int tolerance) {
    // Each channel is compared on its own and alpha is ignored: with a tolerance of 8, 200 matches
    // 208 but not 209.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

int countColor(const QImage& image, const QRect& area, QColor color, int tolerance) {
    int count = 0;
    // Clipping keeps pixelColor() inside the image. The bottom and right of a QRect are the last
    // pixels inside it, hence the <= in the loops.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
        }
    }
    return count;
}

namespace {
// Changes the point in place from the control's coordinates to those of its top-level window,
// because QTest is given that QWindow and Qt finds the child under the position. For a control at
// 10, 10 the point 5, 5 becomes 15, 15.
QWindow* windowOf(CWnd& window, QPoint& point) {
    QWidget* widget = window.widget();
    point = widget->mapTo(widget->window(), point);
    return widget->window()->windowHandle();
}
} // namespace

void mouseMove(CWnd& window, QPoint point) {
    // Has to come before the QTest call, as it rewrites the point that is passed there.
    QWindow* target = windowOf(window, point);
    QTest::mouseMove(target, point);
}

void mousePress(CWnd& window, QPoint point, Qt::MouseButton button) {
    QWindow* target = windowOf(window, point);
    // The empty braces mean that no modifier key is held.
    QTest::mousePress(target, button, {}, point);
}

void mouseRelease(CWnd& window, QPoint point, Qt::MouseButton button) {
    QWindow* target = windowOf(window, point);
    QTest::mouseRelease(target, button, {}, point);
}

void mouseClick(CWnd& window, QPoint point, Qt::MouseButton button) {
    QWindow* target = windowOf(window, point);
    QTest::mouseClick(target, button, {}, point);
}

void mouseDoubleClick(CWnd& window, QPoint point) {
    QWindow* target = windowOf(window, point);
    QTest::mouseDClick(target, Qt::LeftButton, {}, point);
}

void registerClasses() {
    registerControlClasses();
}

} // namespace uikit_test

#include "MainJourney.h"

#include <cstdlib>
#include <optional>

#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"

std::string pngPath(const std::string& name) { return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png"; }

uint32_t colourOf(int32_t camera) {
    return (0x30u + 0x40u * static_cast<uint32_t>(camera % 4)) << 16 |
           (0x30u + 0x90u * static_cast<uint32_t>((camera / 4) % 2)) << 8 |
           (0x30u + 0x30u * static_cast<uint32_t>(camera / 8));
}

bool near(QRgb pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

bool tilesShow(XDisplay& display, const QRect& window, int n, int count, const std::string& name, int left) {
    // The viewer's area of the designed window: 8 pixels in, below the 36-pixel top band, above the bottom band.
    const QRect viewer(8 + left, 36, window.width() - 16 - left, window.height() - 88);
    const int width = viewer.width() / n;
    const int height = viewer.height() / n;
    bool shown = false;
    const QImage picture = display.grabUntil(window, [&](const QImage& p) {
        for (int tile = 0; tile < count; ++tile) {
            const QPoint middle(viewer.left() + (tile % n) * width + width / 2,
                                viewer.top() + (tile / n) * height + height / 2 + 8);
            if (!near(p.pixel(middle), colourOf(tile))) {
                return false;
            }
        }
        return true;
    }, shown);
    picture.save(QString::fromStdString(pngPath(name)));
    return shown;
}

::testing::AssertionResult logsIn(XDisplay& display, XProgram& program) {
    // A window manager may map the box before it has its laid-out size: the size that holds the name field.
    const QPoint nameField(200, 23);
    std::optional<QRect> login;
    display.waitFor([&] {
        login = display.findWindow("Login");
        return login && login->width() > nameField.x() + 20 && login->height() > 2 * nameField.y() + 40;
    });
    if (!login) {
        return ::testing::AssertionFailure() << "no login window: " << program.errors();
    }
    bool painted = false;
    display.grabUntil(*login, [](const QImage& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 180; },
                      painted);
    if (!painted) {
        return ::testing::AssertionFailure() << "the login window is not painted";
    }
    // Read again once painted: a window manager may have placed it meanwhile.
    login = display.waitForWindow("Login");
    if (!login) {
        return ::testing::AssertionFailure() << "the login window went: " << program.errors();
    }
    display.click(login->topLeft() + nameField);
    // Typed once key presses reach it (a window manager gives it the focus in its own time).
    if (!display.waitFor([&] { return display.keyboardWindow() == login; })) {
        return ::testing::AssertionFailure() << "the login window never took the keyboard: " << program.errors();
    }
    display.key("a", "Control_L");
    display.type("Administrator");
    display.key("Tab");
    display.key("Return");
    if (!display.waitForWindowGone("Login")) {
        return ::testing::AssertionFailure() << "the login window stays: " << program.errors();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult closesWithYes(XDisplay& display, XProgram& program, const QRect& window,
                                         const std::string& picture) {
    display.click(window.topLeft() + QPoint(window.width() - 26 + 11, 6 + 10));
    // The question comes centred on the window: the pointer over it, for a focus that follows the pointer.
    display.move(window.center());
    const auto question = display.waitForKeyboardAway(window);
    if (!question) {
        return ::testing::AssertionFailure() << "the close question never took the keyboard: " << program.errors();
    }
    // Painted: the toolkit's light face where the dark wall was.
    bool painted = false;
    display.grabUntil(QRect(question->center(), QSize(4, 4)), [](const QImage& p) { return qGray(p.pixel(1, 1)) > 180; },
                      painted);
    if (!picture.empty()) {
        display.grab(window).save(QString::fromStdString(pngPath(picture)));
    }
    if (!painted) {
        return ::testing::AssertionFailure() << "the close question is not painted";
    }
    display.key("Return");
    if (!display.waitForWindowGone("QUVEL")) {
        return ::testing::AssertionFailure() << "the program stays: " << program.errors();
    }
    return ::testing::AssertionSuccess();
}

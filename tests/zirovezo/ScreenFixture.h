#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "zirovezo/screen/Screen.h"

namespace screentest {

// The theme colours of the tests: each tells its role apart by pixel.
constexpr uint32_t kBackground = 0xFF202020;
constexpr uint32_t kCoverted = 0xFF400040;
constexpr uint32_t kVideoLoss = 0xFF000060;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kBorder = 0xFF00FF00;
constexpr uint32_t kMarked = 0xFFFFFF00;
constexpr uint32_t kDragging = 0xFF00FFFF;

// Context kinds: 1 the separate surfaces, 2 the single picture.
constexpr int32_t kDirectDraw = 1;
constexpr int32_t kGdi = 2;

// A planar YUV picture of one colour, with optional other values in the outer rows and columns.
struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> y, u, v;

    Picture(int32_t w, int32_t h, uint8_t luma, uint8_t cb, uint8_t cr, bool fullChromaRows = false)
        : width(w), height(h), y(size_t(w) * h, luma), u(size_t(w / 2) * (fullChromaRows ? h : h / 2), cb),
          v(size_t(w / 2) * (fullChromaRows ? h : h / 2), cr) {}
};

// The RGB of a limited-range BT.601 colour.
inline QRgb rgbOf(int y, int u, int v) {
    auto clamp = [](double c) { return std::max(0, std::min(255, int(c + 0.5))); };
    const double l = 1.164 * (y - 16);
    return qRgb(clamp(l + 1.596 * (v - 128)), clamp(l - 0.813 * (v - 128) - 0.391 * (u - 128)),
                clamp(l + 2.018 * (u - 128)));
}

inline bool near(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QRgb rgbOfArgb(uint32_t argb) { return qRgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// A top-level window standing in for the control's, the theme the control would give, and a screen.
struct ScreenFixture {
    platform::ui::CWnd window;
    platform::gfx::Font font{L"Segoe UI", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel};
    platform::gfx::Bitmap ptzIcon{16, 16};
    platform::gfx::ImageList frames{16, 16, 4};
    ThemeMaps maps;
    std::unique_ptr<Screen> screen;

    ScreenFixture(int32_t width, int32_t height, int32_t count, int32_t layout, int32_t kind, int32_t marked = 0) {
        window.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                      platform::gfx::CRect(0, 0, width, height), nullptr, 0);
        const uint32_t colours[] = {kBackground, kCoverted, kVideoLoss, kText, kBorder, kMarked, kDragging};
        for (int32_t key = 0; key < 7; ++key) {
            maps.setColor(key, colours[key]);
        }
        maps.setColor(Screen::PtzIconColorKey, 0xFFFF00FF);
        maps.setFont(Screen::OsdFont, &font);
        ptzIcon.image().fill(QColor(0, 0, 255));
        maps.setImage(Screen::PtzIconImage, &ptzIcon);
        QImage strip(64, 16, QImage::Format_RGB32);
        for (int i = 0; i < 4; ++i) {
            for (int x = 0; x < 16; ++x) {
                for (int yy = 0; yy < 16; ++yy) {
                    strip.setPixel(i * 16 + x, yy, qRgb(255, 128 + i * 30, 0));
                }
            }
        }
        frames.addMasked(strip, platform::gfx::rgb(255, 0, 255));
        maps.setObject(Screen::StatusFrames, &frames);
        screen = std::make_unique<Screen>(platform::gfx::CSize(width, height), window.handle(), maps, count, marked,
                                          layout, kind);
    }
    ~ScreenFixture() { screen.reset(); }

    // Makes a tile show video: active and receiving.
    void activate(int32_t index) {
        screen->setVideoStatus(CameraLayer::VideoActive, index);
        screen->setConnectionState(CameraLayer::Receiving, index);
    }
    void draw(int32_t index, const Picture& p, int32_t aspectWidth = 0, int32_t aspectHeight = 0) {
        screen->drawYV12(index, p.y.data(), p.u.data(), p.v.data(), p.width, p.height, aspectWidth, aspectHeight);
    }
    // What the window shows, after its thread has served the repaints.
    QImage shown() {
        for (int i = 0; i < 5; ++i) {
            platform::ui::pumpMessages();
        }
        return window.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

using testpictures::pngPath;

} // namespace screentest

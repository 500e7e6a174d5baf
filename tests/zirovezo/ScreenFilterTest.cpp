// Live pictures on the tiles of every layout: a 1080p picture in planes with padded rows, scaled ahead and
// drawn as the live road does, lands in its letterboxed picture rect with the tile around it black, and
// close to a bilinear scale of the same planes to the exact rect.
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenFixture.h"
#include "zirovezo/screen/DirectDrawDrawingContext.h"

extern "C" {
#include <libswscale/swscale.h>
}

using namespace screentest;
using platform::gfx::Rect;

namespace {
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kStride = 1984; // rows padded as a decoder pads them

// A smooth picture: luma and chroma ramps across the picture, in planes with padded rows.
struct PaddedPicture {
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kStride) * kHeight, 0);
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kStride / 2) * kHeight / 2, 0);
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kStride / 2) * kHeight / 2, 0);
    PaddedPicture() {
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t x = 0; x < kWidth; ++x) {
                y[size_t(row) * kStride + x] = static_cast<uint8_t>(40 + (x + row) * 150 / (kWidth + kHeight));
            }
        }
        for (int32_t row = 0; row < kHeight / 2; ++row) {
            for (int32_t x = 0; x < kWidth / 2; ++x) {
                u[size_t(row) * kStride / 2 + x] = static_cast<uint8_t>(100 + x * 60 / (kWidth / 2));
                v[size_t(row) * kStride / 2 + x] = static_cast<uint8_t>(160 - row * 60 / (kHeight / 2));
            }
        }
    }
};

double luma(QRgb pixel) {
    return 16 + 0.257 * qRed(pixel) + 0.504 * qGreen(pixel) + 0.098 * qBlue(pixel);
}

// The same planes scaled bilinearly to exactly the rect, from the part the screen shows (2-pixel edges cut).
QImage bilinear(const PaddedPicture& p, int32_t width, int32_t height) {
    QImage image(width, height, QImage::Format_RGB32);
    SwsContext* context = sws_getContext(kWidth - 4, kHeight - 4, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGRA,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* const planes[3] = {p.y.data() + 2 * kStride + 2, p.u.data() + kStride / 2 + 1,
                                      p.v.data() + kStride / 2 + 1};
    const int strides[3] = {kStride, kStride / 2, kStride / 2};
    uint8_t* const out[1] = {image.bits()};
    const int outStrides[1] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(context, planes, strides, 0, kHeight - 4, out, outStrides);
    sws_freeContext(context);
    return image;
}

TEST(ScreenFilterTest, EveryLayoutShowsItsPicturesInTheirRectsCloseToABilinearScale) {
    const PaddedPicture p;
    const DrawingContext::PlaneRows rows{kStride, kStride / 2, nullptr};
    for (int32_t layout = 0; layout <= 8; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        ScreenFixture f(kWidth, kHeight, 64, layout, kDirectDraw);
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 64; ++i) {
            if (f.screen->getLayer(i)->isVisible()) shown.push_back(i);
        }
        for (int32_t i : shown) {
            f.activate(i);
            f.screen->scalePicture(i, p.y.data(), p.u.data(), p.v.data(), kWidth, kHeight, 4, 3,
                                   DrawingContext::ImagePixelFormatYV12, rows);
            MutexLock guard(f.screen->mutex());
            f.screen->drawYV12(i, p.y.data(), p.u.data(), p.v.data(), kWidth, kHeight, 4, 3, rows);
        }
        auto& context = *static_cast<DirectDrawDrawingContext*>(f.screen->getDrawingContext());
        const QImage back = context.getSurface(DirectDrawDrawingContext::BackSurface)->image().copy();
        if (layout == 7) back.save(QString::fromStdString(pngPath("filter-layout7-back")));
        for (int32_t i : shown) {
            const Rect tile = f.screen->getLayer(i)->getRect();
            const Rect picture = f.screen->getLayer(i)->getPictureRect();
            ASSERT_FALSE(picture.isEmpty());
            ASSERT_LT(picture.width, tile.width) << "4:3 in a wide tile is letterboxed";
            const QImage expected = bilinear(p, picture.width, picture.height);
            double worst = 0;
            double sum = 0;
            int32_t outside = 0;
            for (int32_t y = tile.y; y < tile.bottom(); ++y) {
                for (int32_t x = tile.x; x < tile.right(); ++x) {
                    const QRgb got = back.pixel(x, y);
                    if (x >= picture.x && x < picture.right() && y >= picture.y && y < picture.bottom()) {
                        const double d = std::abs(luma(got) - luma(expected.pixel(x - picture.x, y - picture.y)));
                        worst = std::max(worst, d);
                        sum += d;
                    } else if (got != qRgb(0, 0, 0)) {
                        ++outside;
                    }
                }
            }
            // The two-tap filter samples where the bilinear one averages (and an odd width is scaled one column
            // wider): on average within one and a half levels, nowhere more than four apart.
            const double mean = sum / (double(picture.width) * picture.height);
            EXPECT_LE(mean, 1.5) << "tile " << i << " of " << picture.width << " x " << picture.height;
            EXPECT_LE(worst, 4.0) << "tile " << i << " of " << picture.width << " x " << picture.height;
            EXPECT_EQ(outside, 0) << "tile " << i << ": the picture stays inside its rect, black around it";
        }
    }
}
} // namespace

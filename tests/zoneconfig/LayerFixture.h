/*
 * Helps tests look at layer windows without a desktop: a path for their pictures, the blend a
 * window system would do, and a layer that records its repaint requests. A test opens a
 * RecordingLayer, drives it with mouse calls, and hands its render() to composeOverPicture().
 */
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

inline std::string pngPath(const std::string& name) {
    return std::string(ZONECONFIG_PNG_DIR) + "/" + name + ".png";
}

// A layer window shown over a picture as the desktop composes it: magenta cut out, everything else
// blended at the opacity.
inline QImage composeOverPicture(const QImage& picture, const QImage& layer, int opacity) {
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height() && y < layer.height(); ++y) {
        for (int x = 0; x < out.width() && x < layer.width(); ++x) {
            const QRgb top = layer.pixel(x, y);
            // The comparison leaves out the alpha byte.
            if ((top & 0xFFFFFF) == 0xFF00FF) {
                continue;
            }
            const QRgb under = out.pixel(x, y);
            // Opacity runs from 0 to 255. At 128, green 128 over 60 gives (128 * 128 + 60 * 127) /
            // 255 = 94, rounded down.
            auto mix = [&](int a, int b) { return (a * opacity + b * (255 - opacity)) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)),
                                    mix(qBlue(top), qBlue(under))));
        }
    }
    return out;
}

// Layers whose repaint requests are written down.
template <class Layer>
class RecordingLayer : public Layer {
public:
    bool open(int width, int height) {
        if (!Layer::create(nullptr, platform::gfx::CRect(0, 0, width, height))) {
            return false;
        }
        Layer::showLayer();
        return true;
    }
    // Destroyed here, while this class's repaint() and its list still exist.
    ~RecordingLayer() override { Layer::destroyWindow(); }
    std::vector<platform::gfx::CRect> repaints;

protected:
    void repaint(const platform::gfx::CRect& rect) override {
        repaints.push_back(rect);
        Layer::repaint(rect);
    }
};

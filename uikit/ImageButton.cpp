/*
 * Draws a push button from pictures in one of two modes, fixed by the state count at creation:
 * below 2 each state has an image of its own, otherwise image 0 is a strip cut into equal frames.
 * The other create paths end in the long overload, which settles images and size before the window
 * is made. Painting goes through drawContent, which lays fill, picture and caption over each other
 * in that order and reads the button's state afresh each time.
 */
#include "uikit/ImageButton.h"

#include <QPainter>
#include <cmath>

using namespace platform::ui;

namespace {
// Positions of the frames in a strip, counted from its left end.
constexpr int32_t kNormalFrame = 0;
constexpr int32_t kHoverFrame = 1;
constexpr int32_t kPressedFrame = 2;
constexpr int32_t kDisabledFrame = 3;
} // namespace

bool ImageButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

ImageButton::ImageButton() : PushButtonBase(8, true) {}

void ImageButton::create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, parent, id, attributes);
}

void ImageButton::create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes,
                         int32_t stateCount, float scale, const wchar_t* className) {
    _stateCount = stateCount;
    _attributes = attributes;
    const Bitmap* image = _attributes.getImage(0);
    // Gaps are filled once here, so drawing can look up the image of a state directly. Without
    // image 0 there is nothing to fill them with, and the button gets size 0.
    if (stateCount < 2) {
        for (int32_t key = 1; key <= 3 && image; ++key) {
            if (!_attributes.getImage(key)) {
                _attributes.stateImages[key] = image;
            }
        }
    }
    const int32_t frames = stateCount < 2 ? 1 : stateCount;
    // The whole-number division comes before the scale: a strip 101 wide with 4 frames at scale
    // 1.5 gives 25 * 1.5 = 37.5, rounded to 38. drawStripFrame divides the same way, so the odd
    // pixel at the right end is not shown.
    _width = image ? static_cast<int32_t>(std::lround(image->getWidth() / frames * scale)) : 0;
    _height = image ? static_cast<int32_t>(std::lround(image->getHeight() * scale)) : 0;
    defaultTextRect();
    createControlWindow(className, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(_width, _height)), parent,
                        id);
}

void ImageButton::createWithClass(const wchar_t* className, int32_t x, int32_t y, CWnd* parent, uint32_t id,
                                  const LnfAttributes& attributes) {
    create(x, y, parent, id, attributes, 1, 1.0f, className);
}

void ImageButton::setImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    _imageRect = CRect(CPoint(x, y), CSize(width, height));
    changed();
}

void ImageButton::setBackgroundFill(bool fill, ARGB normal, ARGB pressed) {
    _backgroundFill = fill;
    _normalBackground = normal;
    _pressedBackground = pressed;
    changed();
}

void ImageButton::paint(CDC* dc) {
    drawContent(*dc);
}

int32_t ImageButton::frameIndex() const {
    // Disabled outranks pressed, and pressed outranks hover, as several of these can hold at once.
    if (!isWindowEnabled()) {
        return kDisabledFrame;
    }
    return _pressed ? kPressedFrame : _hover ? kHoverFrame : kNormalFrame;
}

void ImageButton::drawStripFrame(CDC& dc) {
    const Bitmap* strip = _attributes.getImage(0);
    if (!strip || !strip->lastStatusOk() || _stateCount <= 0) {
        return;
    }
    const int32_t frameWidth = strip->getWidth() / _stateCount;
    // Frame 2 of a strip 100 wide with 4 frames starts at x 50.
    const CRect source(CPoint(frameIndex() * frameWidth, 0), CSize(frameWidth, strip->getHeight()));
    const CRect target = _imageRect.width() > 0 && _imageRect.height() > 0 ? _imageRect
                                                                            : CRect(0, 0, _width, _height);
    QPainter& painter = dc.painter();
    // The painter is shared with later drawing, so the smoothing hint is undone by the restore
    // below.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(target.left, target.top, target.width(), target.height()), strip->image(),
                      QRect(source.left, source.top, source.width(), source.height()));
    painter.restore();
}

void ImageButton::drawContent(CDC& dc) {
    if (_backgroundFill) {
        dc.fillRect(getClientRect(), _pressed ? _pressedBackground : _normalBackground);
    }
    const int32_t state = stateIndex();
    if (_stateCount < 2) {
        // A picture of its own per state fills the whole button; the image rectangle counts only
        // for strips.
        drawStateImage(dc, _attributes.getImage(state), CRect(0, 0, _width, _height));
    } else {
        drawStripFrame(dc);
    }
    if (_text.empty()) {
        return;
    }
    // The disabled test comes first, so leftover pressed or hover flags cannot change the font of
    // a disabled button.
    const int32_t fontKey = !isWindowEnabled() ? 8 : _pressed ? 10 : _hover ? 9 : 8;
    const Font* font = _attributes.getFont(fontKey);
    drawControlText(dc, _text, _textRect, _attributes.getColor(4 + state), font ? font : _attributes.getFont(8),
                    _textAlignment, _lineAlignment);
}

/*
 * Cycles an icon through the frames of an image list. The constructor registers the object with
 * the shared IconAnimator, and making an icon with images visible wakes it; animate() then draws
 * the current frame and steps _frameIndex. _mutex guards the list, the frame and the rect, and it
 * has to be re-entrant, because animate() calls draw() while holding it.
 */
#include "zirovezo/screen/AnimatedIconOSD.h"

#include "zirovezo/screen/DrawingContext.h"
#include "zirovezo/screen/IconAnimator.h"

AnimatedIconOSD::AnimatedIconOSD() { IconAnimator::instance().add(this); }

AnimatedIconOSD::~AnimatedIconOSD() { IconAnimator::instance().remove(this); }

void AnimatedIconOSD::setImageList(const platform::gfx::ImageList* images) {
    MutexLock guard(_mutex);
    _images = images;
    _imageWidth = images ? images->getImageSize().cx : 0;
    _imageHeight = images ? images->getImageSize().cy : 0;
    _imageCount = images ? images->getImageCount() : 0;
    _frameIndex = 0;
    _rect.width = _imageWidth;
    _rect.height = _imageHeight;
}

bool AnimatedIconOSD::hasImages() const {
    MutexLock guard(_mutex);
    return _images && _imageCount > 0;
}

int32_t AnimatedIconOSD::getFrameIndex() const {
    MutexLock guard(_mutex);
    return _frameIndex;
}

void AnimatedIconOSD::setRect(const platform::gfx::Rect& rect) {
    MutexLock guard(_mutex);
    _rect = rect;
}

void AnimatedIconOSD::show() {
    {
        MutexLock guard(_mutex);
        _frameIndex = 0;
    }
    setVisible(true);
}

void AnimatedIconOSD::setVisible(bool visible) {
    _visible = visible;
    // hasImages() has given _mutex back before wake() runs, so this function does not hold it
    // while calling the animator.
    if (visible && hasImages()) {
        IconAnimator::instance().wake();
    }
}

void AnimatedIconOSD::draw(DrawingContext& context) {
    MutexLock guard(_mutex);
    if (isVisible() && _images && _imageCount > 0) {
        if (platform::gfx::CDC* dc = context.getDCFor(QRegion(_rect.x, _rect.y, _rect.width, _rect.height))) {
            _images->draw(*dc, _frameIndex, platform::gfx::CPoint(_rect.x, _rect.y));
            context.releaseDC(dc);
        }
    } else {
        context.drawBitmap(_rect, nullptr, DrawingContext::AlphaOpaque);
    }
    context.update(_rect);
}

bool AnimatedIconOSD::animate(DrawingContext& context) {
    MutexLock guard(_mutex);
    if (!isVisible() || !_images || _imageCount <= 0) {
        return false;
    }
    draw(context);
    // Stepped after the draw, so the frame 0 set by show() is seen first: three frames run 0, 1,
    // 2, 0.
    _frameIndex = (_frameIndex + 1) % _imageCount;
    return true;
}

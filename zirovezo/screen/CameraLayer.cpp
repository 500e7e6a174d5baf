/*
 * Keeps the state of one tile and turns it into drawing calls on the container's context. The
 * setters change state under _mutex, collect dirty bits, and most of them end in
 * applyVisibility(), which decides what items may show; drawLocked() later draws the background
 * and just the dirty items. Pictures take another path: scalePicture() may prepare one,
 * drawPicture() puts it in place and asks the container to repaint. _pictureDrawn joins the two
 * paths, since the background is painted only while it is 0. _mutex is taken again by nested
 * calls, so it has to be re-entrant.
 */
#include "zirovezo/screen/CameraLayer.h"

#include <string>

#include "basekit/CalendarFormat.h"
#include "platform/sys/CodePage.h"
#include "zirovezo/screen/DateTimeFormats.h"
#include "zirovezo/screen/DrawingContext.h"

using platform::gfx::Rect;

namespace {
constexpr platform::gfx::ARGB kBlack = 0xFF000000u;
// Wider tiles show the date before the time.
constexpr int32_t kDateShownAboveWidth = 140;

// Translates the layer's theme keys into those TextOSD looks up, as the two classes number their
// entries separately. The outline is black whatever the theme says.
ThemeMaps textMaps(const ThemeMaps& layerMaps) {
    ThemeMaps maps;
    maps.setColor(TextOSD::kTextColor, layerMaps.getColor(CameraLayer::TextColor));
    maps.setColor(TextOSD::kOutlineColor, kBlack);
    maps.setFont(TextOSD::kFont, layerMaps.getFont(CameraLayer::OsdFont));
    return maps;
}

// (width, height) of a picture of aspect (pw, ph) fitted into a tile of (w, h), and its offset.
Rect fitted(const Rect& tile, int32_t pw, int32_t ph) {
    if (pw <= 0 || ph <= 0) {
        return tile;
    }
    // Width the picture would have at full tile height, in 64 bits so that the product can't
    // overflow. A 16:9 picture in a 400x300 tile gives 533, which is too wide, so the height
    // becomes 225 and the top offset 37. A 4:3 picture in a 400x200 tile gives 266, placed 67 from
    // the left.
    const int64_t fw = int64_t(pw) * tile.height / ph;
    if (tile.width < fw) {
        const int32_t height = static_cast<int32_t>(int64_t(tile.width) * ph / pw);
        const int32_t top = height < tile.height ? (tile.height - height) / 2 : 0;
        return Rect(tile.x, tile.y + top, tile.width, height);
    }
    const int32_t width = static_cast<int32_t>(fw);
    return Rect(tile.x + (tile.width - width) / 2, tile.y, width, tile.height);
}
} // namespace

CameraLayer::CameraLayer(Container* container, const ThemeMaps& maps, int32_t index, int32_t videoStatus)
    : Layer(container), _themeMaps(maps), _index(index), _videoStatus(videoStatus),
      _titleText(std::make_unique<TextOSD>(textMaps(maps), StringFormat{})),
      _dateText(std::make_unique<TextOSD>(
          textMaps(maps), StringFormat{platform::gfx::StringAlignmentCenter, platform::gfx::StringAlignmentFar})),
      _ptzIcon(std::make_unique<IconOSD>()), _networkIcon(std::make_unique<AnimatedIconOSD>()) {}

CameraLayer::~CameraLayer() = default;

// Asks the container each time instead of keeping the context; the result is dereferenced, so the
// container must have one before anything is drawn.
DrawingContext& CameraLayer::context() const { return *_container->getDrawingContext(); }

void CameraLayer::setVideoStatus(int32_t status) {
    MutexLock guard(_mutex);
    if (status != _videoStatus) {
        _videoStatus = status;
        _dirty = kWhollyDirty;
        // Without an active video the old picture must go: 0 makes the next drawLocked() paint the
        // background over it.
        if (status != VideoActive) {
            _pictureDrawn = 0;
        }
    }
    applyVisibility();
}

int32_t CameraLayer::getVideoStatus() const {
    MutexLock guard(_mutex);
    return _videoStatus;
}

void CameraLayer::setConnectionState(int32_t state) {
    MutexLock guard(_mutex);
    if (state != _connectionState) {
        _connectionState = state;
        _dirty |= kNetworkBit;
    }
    applyVisibility();
}

int32_t CameraLayer::getConnectionState() const {
    MutexLock guard(_mutex);
    return _connectionState;
}

void CameraLayer::setCovertLevel(int32_t level) {
    MutexLock guard(_mutex);
    if (level != _covertLevel) {
        _covertLevel = level;
        _dirty = kWhollyDirty;
        // A covered tile must not keep its last picture on screen, so the background is due again.
        if (level != 0) {
            _pictureDrawn = 0;
        }
    }
    applyVisibility();
}

int32_t CameraLayer::getCovertLevel() const {
    MutexLock guard(_mutex);
    return _covertLevel;
}

void CameraLayer::setPtzMark(int32_t on) {
    MutexLock guard(_mutex);
    if (on != _ptzMark) {
        _ptzMark = on;
        // The title's rect changes with the mark: its text is drawn again to the new width.
        _dirty |= kPtzBit | kTitleBit;
        // The title gives up the icon's width while the mark is 1 and takes it back otherwise.
        fitOsdRects();
    }
    applyVisibility();
}

int32_t CameraLayer::getPtzMark() const {
    MutexLock guard(_mutex);
    return _ptzMark;
}

void CameraLayer::setVoiceMark(int32_t on) {
    MutexLock guard(_mutex);
    _voiceMark = on;
}

int32_t CameraLayer::getVoiceMark() const {
    MutexLock guard(_mutex);
    return _voiceMark;
}

void CameraLayer::setVisible(bool visible) {
    MutexLock guard(_mutex);
    if (visible != _visible) {
        _visible = visible;
        _dirty = kWhollyDirty;
    }
    applyVisibility();
}

void CameraLayer::setRect(const Rect& rect) {
    MutexLock guard(_mutex);
    _rect = rect;
    // Fits by the pixel size of the last picture given to drawPicture(); the next picture is
    // fitted again by its own aspect in beginPicture(). Before any picture the size is 0x0 and
    // fitted() returns the whole tile.
    fitPictureRect(_pictureWidth, _pictureHeight);
    fitOsdRects();
    applyVisibility();
}

void CameraLayer::setTitle(const std::wstring& title) {
    MutexLock guard(_mutex);
    if (title != _title) {
        _title = title;
        _dirty |= kTitleBit;
    }
    applyVisibility();
}

std::wstring CameraLayer::getTitle() const {
    MutexLock guard(_mutex);
    return _title;
}

void CameraLayer::setDateTime(const DateTime& value) {
    MutexLock guard(_mutex);
    _dateTime = value;
    std::wstring text;
    // An invalid time leaves the text empty, which also wipes a text shown before.
    if (!(_dateTime == DateTime::invalid())) {
        std::string format = currentTimeFormat();
        // The choice depends on the tile: at width 140 the default text is "%H:%M:%S", at 141 it
        // is "%Y-%m-%d %H:%M:%S".
        if (_rect.width > kDateShownAboveWidth) {
            format = std::string(currentDateFormat()) + " " + format;
        }
        text = platform::sys::ansiToWide(formatDateTime(format.c_str(), _dateTime));
    }
    // Pictures come many times a second: the text is drawn again only when what it shows changes.
    if (text != _dateText->getText()) {
        _dateText->setText(text);
        _dirty |= kDateTimeBit;
    }
    applyVisibility();
}

DateTime CameraLayer::getDateTime() const {
    MutexLock guard(_mutex);
    return _dateTime;
}

void CameraLayer::setPtzIcon(const platform::gfx::Bitmap* image, platform::gfx::ARGB colorKey) {
    MutexLock guard(_mutex);
    _ptzIcon->setImage(image, colorKey);
    // fitOsdRects() reads the icon's size from its own rect and places it from the right edge, so
    // it has to run after the image is set.
    fitOsdRects();
    applyVisibility();
}

void CameraLayer::setStatusFrames(const platform::gfx::ImageList* frames) {
    MutexLock guard(_mutex);
    _networkIcon->setImageList(frames);
    fitOsdRects();
    applyVisibility();
}

void CameraLayer::setNoSignalImage(const platform::gfx::Bitmap* image) {
    MutexLock guard(_mutex);
    // Only the pointer is kept: the caller owns the bitmap and must keep it alive while this layer
    // can draw.
    _noSignalImage = image;
}

void CameraLayer::setDateTimeFont(const platform::gfx::Font* font) {
    MutexLock guard(_mutex);
    _dateText->setFont(font);
}

void CameraLayer::setDateTimeAlignment(int32_t vertical, int32_t horizontal) {
    MutexLock guard(_mutex);
    _dateText->stringFormat().lineAlignment = static_cast<platform::gfx::StringAlignment>(vertical);
    _dateText->stringFormat().alignment = static_cast<platform::gfx::StringAlignment>(horizontal);
}

void CameraLayer::setTitleFont(const platform::gfx::Font* font) {
    MutexLock guard(_mutex);
    _titleText->setFont(font);
    // A null font keeps the present title height. The height also moves the date text, which
    // starts below the title, so both are placed again.
    const int32_t height = font ? static_cast<int32_t>(font->size()) : _titleHeight;
    if (height != _titleHeight) {
        _titleHeight = height;
        fitOsdRects();
    }
}

void CameraLayer::setOsdVisibility(uint32_t flags) {
    MutexLock guard(_mutex);
    if (flags != _osdVisibility) {
        _osdVisibility = flags;
        applyVisibility();
    }
}

// Works out each item's visibility from the whole state, so setters can call it in any order. The
// caller holds _mutex. Covert level 2 hides the date and _ptzIcon but not the title, whose text
// chooseTitleText() replaces by the tile number.
void CameraLayer::applyVisibility() {
    const bool shown = _visible && _videoStatus != VideoSpare;
    const bool hidesDetails = _covertLevel == 2;
    const bool title = shown && (_osdVisibility & kTitleBit);
    const bool date = shown && _videoStatus == VideoActive && (_osdVisibility & kDateTimeBit) && !hidesDetails;
    const bool ptz = shown && (_videoStatus == VideoActive || _videoStatus == VideoLoss) &&
                     (_osdVisibility & kPtzBit) && _ptzMark == 1 && !hidesDetails;
    const bool network = shown && (_osdVisibility & kNetworkBit) && _connectionState == Connecting;
    _titleText->setVisible(title);
    _dateText->setVisible(date);
    _ptzIcon->setVisible(ptz);
    // show() restarts at frame 0, so it is called only when the icon goes from hidden to shown;
    // otherwise every setter call while connecting would set the animation back to its start.
    if (network && !_networkIcon->isVisible()) {
        _networkIcon->show();
    } else if (!network) {
        _networkIcon->setVisible(false);
    }
}

void CameraLayer::fitPictureRect(int32_t width, int32_t height) { _pictureRect = fitted(_rect, width, height); }

// Places the items inside the tile, with the sizes of the icons taken from their present rects. In
// a tile 200 wide at x 0 with a 16 wide _ptzIcon marked, the title runs from 4 to 180 and the icon
// from 180 to 196. With a title height of 12 the date starts at y 18.
void CameraLayer::fitOsdRects() {
    const Rect& t = _rect;
    const Rect ptz = _ptzIcon->getRect();
    const Rect network = _networkIcon->getRect();
    const int32_t ptzWidth = _ptzMark == 1 ? ptz.width : 0;
    _titleText->setRect(Rect(t.x + 4, t.y + 2, t.width - 8 - ptzWidth, _titleHeight + 4));
    _dateText->setRect(Rect(t.x + 4, t.y + 2 + _titleHeight + 4, t.width - 8, t.height - _titleHeight - 8));
    _ptzIcon->setRect(Rect(t.x + t.width - 4 - ptz.width, t.y + 2, ptz.width, ptz.height));
    _networkIcon->setRect(Rect(t.x + t.width - 4 - network.width, t.y + 2, network.width, network.height));
}

// Marking a tile takes the mark from the others, so at most one in the ring stays marked. The
// inner mark(false) calls do not walk the ring themselves, which ends the recursion after one
// level.
void CameraLayer::mark(bool on) {
    {
        MutexLock guard(_mutex);
        if (on == _marked) {
            return;
        }
        _dirty |= kBorderBit;
        _marked = on;
        draw();
    }
    // Without this layer's lock: the other layers' locks are taken one at a time.
    if (on) {
        // The tiles form a ring through _next; the walk ends back at this tile, or at a null link
        // if the ring is not closed.
        for (CameraLayer* layer = _next; layer && layer != this; layer = layer->_next) {
            if (layer->isMarked()) {
                layer->mark(false);
            }
        }
    }
}

bool CameraLayer::isMarked() const {
    MutexLock guard(_mutex);
    return _marked;
}

// The same scheme as mark(), with its own flag: a tile can be marked and drag-marked at once.
void CameraLayer::dragMark(bool on) {
    {
        MutexLock guard(_mutex);
        if (on == _dragMarked) {
            return;
        }
        _dirty |= kBorderBit;
        _dragMarked = on;
        draw();
    }
    if (on) {
        for (CameraLayer* layer = _next; layer && layer != this; layer = layer->_next) {
            if (layer->isDragMarked()) {
                layer->dragMark(false);
            }
        }
    }
}

bool CameraLayer::isDragMarked() const {
    MutexLock guard(_mutex);
    return _dragMarked;
}

// Exchanges what two tiles show. Rect, index, visibility and marks stay with the tile, and the
// pixels are not moved.
void CameraLayer::swap(CameraLayer& other) {
    if (&other == this) {
        return;
    }
    struct State {
        int32_t videoStatus, connectionState, covertLevel, pictureDrawn, ptzMark, voiceMark;
        std::wstring title;
        DateTime dateTime;
    };
    // Copies the state under one layer's lock and releases it before the other is taken, so two
    // swaps in opposite directions can't block each other.
    auto take = [](CameraLayer& layer) {
        MutexLock guard(layer._mutex);
        return State{layer._videoStatus, layer._connectionState, layer._covertLevel, layer._pictureDrawn,
                     layer._ptzMark,     layer._voiceMark,       layer._title,       layer._dateTime};
    };
    // Goes through the setters, so that dirty bits and visibility follow and the time text is
    // built again for the receiving tile's width.
    auto give = [](CameraLayer& layer, const State& state) {
        layer.setVideoStatus(state.videoStatus);
        layer.setConnectionState(state.connectionState);
        layer.setCovertLevel(state.covertLevel);
        {
            MutexLock guard(layer._mutex);
            // Has to come after the status and covert level, whose setters reset _pictureDrawn to
            // 0 and would undo it.
            layer._pictureDrawn = state.pictureDrawn;
        }
        layer.setPtzMark(state.ptzMark);
        layer.setVoiceMark(state.voiceMark);
        layer.setTitle(state.title);
        layer.setDateTime(state.dateTime);
    };
    // Both states are taken before either is given; otherwise the second tile would get its own
    // values back.
    const State mine = take(*this);
    const State theirs = take(other);
    give(*this, theirs);
    give(other, mine);
}

void CameraLayer::forgetPicture() {
    MutexLock guard(_mutex);
    _pictureDrawn = 0;
}

void CameraLayer::markDirty(uint32_t bits) {
    MutexLock guard(_mutex);
    _dirty |= bits;
}

uint32_t CameraLayer::getDirty() const {
    MutexLock guard(_mutex);
    return _dirty;
}

// The number shown counts from 1, so index 0 gives "1". _title itself is kept for when the camera
// may be named again.
void CameraLayer::chooseTitleText() {
    if (_videoStatus == VideoInactive || _covertLevel == 2) {
        _titleText->setText(std::to_wstring(_index + 1));
    } else {
        _titleText->setText(_title);
    }
}

// Draws into the context handed in, while draw() uses the container's own.
void CameraLayer::paint(DrawingContext& context) {
    MutexLock guard(_mutex);
    if (_visible) {
        drawLocked(context);
    }
}

void CameraLayer::draw() {
    MutexLock guard(_mutex);
    if (_visible) {
        drawLocked(context());
    }
}

// Draws the background if no picture stands in the tile, then the dirty items, then the borders.
// The caller holds _mutex and has checked _visible.
void CameraLayer::drawLocked(DrawingContext& ctx) {
    if (_pictureDrawn == 0) {
        // Drawn over the picture scaled ahead, if any.
        _ahead.ready = false;
        switch (_videoStatus) {
        case VideoSpare:
            ctx.clear(_rect);
            ctx.fillRect(_rect, _themeMaps.getColor(BackgroundColor));
            break;
        case VideoInactive:
            ctx.fillRect(_rect, _themeMaps.getColor(BackgroundColor));
            break;
        case VideoActive:
            ctx.fillRect(_rect, _themeMaps.getColor(_covertLevel != 0 ? CovertedBackgroundColor : BackgroundColor));
            break;
        case VideoLoss:
            // The no-signal image goes before the covert colour: with an image set, a covered tile
            // on video loss shows it too.
            if (_noSignalImage) {
                ctx.fillBackGroundImage(_rect, _noSignalImage, DrawingContext::AlphaOpaque);
            } else {
                ctx.fillRect(_rect,
                             _themeMaps.getColor(_covertLevel == 0 ? VideoLossBackgroundColor : CovertedBackgroundColor));
            }
            break;
        default:
            break;
        }
    }
    chooseTitleText();
    // In this mode each item is drawn on every call, dirty or not.
    const bool everything = ctx.getOsdMode() == 2;
    // The network icon goes first: it shares the top right corner with _ptzIcon, and when hidden
    // it clears its rect, which would wipe items drawn before it there.
    const std::pair<uint32_t, OSD*> items[] = {
        {kNetworkBit, _networkIcon.get()}, {kTitleBit, _titleText.get()}, {kDateTimeBit, _dateText.get()},
        {kPtzBit, _ptzIcon.get()}};
    for (const auto& [bit, item] : items) {
        if ((_dirty & bit) || everything) {
            item->draw(ctx);
            // Only the bits of drawn items are cleared. After kWhollyDirty and a full draw, 0xFFA8
            // is left, so _dirty can't be tested against zero to learn whether drawing is due.
            _dirty &= ~bit;
        }
    }
    if ((_dirty & kBorderBit) || everything) {
        _dirty &= ~kBorderBit;
        ctx.drawFrame(_rect, _themeMaps.getColor(BorderColor));
        // Dragging wins over marking. With neither, the background colour is drawn, which removes
        // the frame of an earlier mark.
        const int32_t inner = _dragMarked ? DraggingBorderColor : _marked ? MarkedBorderColor : BackgroundColor;
        ctx.drawFrame(Rect(_rect.x + 1, _rect.y + 1, _rect.width - 2, _rect.height - 2), _themeMaps.getColor(inner));
    }
}

void CameraLayer::clear() {
    MutexLock guard(_mutex);
    _dateTime = DateTime::invalid();
    _dateText->setText(std::wstring());
    _pictureDrawn = 0;
    if (_visible) {
        DrawingContext& ctx = context();
        ctx.clear(_rect);
        ctx.fillRect(_rect, _themeMaps.getColor(BackgroundColor));
        _dirty = kWhollyDirty;
        drawLocked(ctx);
    }
}

// The caller holds _mutex. Covert level 1 stops pictures just as level 2 does, and so does any
// connection state but Receiving.
bool CameraLayer::showsPictures() const {
    return _visible && _videoStatus == VideoActive && _connectionState == Receiving && _covertLevel == 0;
}

bool CameraLayer::beginPicture(int32_t aspectWidth, int32_t aspectHeight) {
    if (!showsPictures()) {
        return false;
    }
    // From here drawLocked() leaves the background alone, so it can't paint over the picture.
    _pictureDrawn = 2;
    fitPictureRect(aspectWidth, aspectHeight);
    return true;
}

void CameraLayer::scalePicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                               int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                               const DrawingContext::PlaneRows& rows) {
    // Under this layer's lock, which everything that draws on its rect holds, but not the frame lock.
    MutexLock guard(_mutex);
    if (!showsPictures()) {
        return;
    }
    // The rect is computed as beginPicture() will do it, because drawImageData() takes the
    // prepared picture only if the rects are equal. _pictureRect is left alone, as the picture on
    // screen still uses it. A stride of 0 means tightly packed rows.
    context().scaleImageData(_ahead, fitted(_rect, aspectWidth, aspectHeight), y, u, v, width, height,
                             rows.yStride ? rows.yStride : width,
                             rows.chromaStride ? rows.chromaStride : width / 2, format);
}

void CameraLayer::drawPicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                              int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                              const DrawingContext::PlaneRows& rows) {
    MutexLock guard(_mutex);
    _pictureWidth = static_cast<uint16_t>(width);
    _pictureHeight = static_cast<uint16_t>(height);
    if (!beginPicture(aspectWidth, aspectHeight)) {
        return;
    }
    // The tile is black around the picture; under it, the picture covers everything, so only a picture
    // that was not drawn leaves its rect to be filled.
    DrawingContext& ctx = context();
    const Rect& p = _pictureRect;
    const Rect& t = _rect;
    // Top, bottom, left and right of the picture. For a 400x225 picture at y 37 in a 400x300 tile,
    // the top band is 37 high, the bottom one 38, and both side bands are empty.
    const Rect bands[] = {Rect(t.x, t.y, t.width, p.y - t.y), Rect(t.x, p.bottom(), t.width, t.bottom() - p.bottom()),
                          Rect(t.x, p.y, p.x - t.x, p.height), Rect(p.right(), p.y, t.right() - p.right(), p.height)};
    for (const Rect& band : bands) {
        if (!band.isEmpty()) {
            ctx.fillRect(band, kBlack);
        }
    }
    // Only the marked tile's picture is kept for drawing again: the zoom works on it.
    ctx.drawImageData(p, y, u, v, width, height, rows.yStride ? rows.yStride : width,
                      rows.chromaStride ? rows.chromaStride : width / 2, format, _marked, &_ahead, rows.owner);
    // Good for one draw only: the match goes by plane addresses, and a reused buffer would have
    // the same address with another picture in it.
    _ahead.ready = false;
    // The context records size and rect only for a picture it accepted, so a difference here tells
    // that this one was refused.
    if (ctx.getImageSize() != platform::gfx::CSize(width, height) || ctx.getImageDestRect() != p.toCRect()) {
        ctx.fillRect(p, kBlack);
    }
    _container->repaint(_rect);
}

void CameraLayer::drawHardwareFrame(uintptr_t a, uintptr_t b, uintptr_t c, int32_t aspectWidth, int32_t aspectHeight) {
    MutexLock guard(_mutex);
    if (!beginPicture(aspectWidth, aspectHeight)) {
        return;
    }
    // The whole tile is blackened first, not just the bands, and the frame then goes over its
    // part.
    context().fillRect(_rect, kBlack);
    context().drawHardwareFrame(_pictureRect, a, b, c);
    _container->repaint(_rect);
}

Rect CameraLayer::getPictureRect() const {
    MutexLock guard(_mutex);
    return _pictureRect;
}

uint16_t CameraLayer::getPictureWidth() const {
    MutexLock guard(_mutex);
    return _pictureWidth;
}

uint16_t CameraLayer::getPictureHeight() const {
    MutexLock guard(_mutex);
    return _pictureHeight;
}

/*
 * Turns planar 4:2:0 pictures into 32-bit pixels of another size through libswscale. scale()
 * rounds the width up to an even one, takes a context for the four sizes from a small cache, then
 * writes straight into the destination or by way of a scratch picture. Calls reorder the cache and
 * reuse the scratch picture, which is why one scaler must not serve two threads at once.
 */
#include "platform/gfx/PictureScaler.h"

#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::gfx {
namespace {
constexpr size_t kMaxContexts = 8;
// The scaler writes its 32-bit rows in groups of this many pixels: past the end of a row of another width.
constexpr int32_t kWrittenPixels = 8;
} // namespace

// The entries hold raw pointers that this object owns; a copy of it would free them twice.
PictureScaler::~PictureScaler() {
    for (const Entry& entry : _contexts) {
        sws_freeContext(entry.context);
    }
}

bool PictureScaler::scale(uint8_t* bits, size_t stride, const CRect& dest, const uint8_t* const planes[3],
                          const int32_t strides[3], const CRect& source) {
    // The scaler's fast paths take even widths only.
    const int32_t scaledWidth = evenWidth(dest.width());
    SwsContext* scaler = context(source.width(), source.height(), scaledWidth, dest.height());
    if (!scaler) {
        return false;
    }
    // Chroma has half the rows and columns, so an odd origin rounds down: left 5, top 3 starts at
    // luma column 5, row 3 and chroma column 2, row 1.
    const size_t lumaOffset = static_cast<size_t>(source.top) * strides[0] + source.left;
    const size_t chromaRow = static_cast<size_t>(source.top / 2);
    const uint8_t* const sourcePlanes[3] = {planes[0] + lumaOffset,
                                            planes[1] + chromaRow * strides[1] + source.left / 2,
                                            planes[2] + chromaRow * strides[2] + source.left / 2};
    const int sourceStrides[3] = {strides[0], strides[1], strides[2]};
    uint8_t* const first = bits + static_cast<size_t>(dest.top) * stride + static_cast<size_t>(dest.left) * 4;
    // A multiple of eight is also even, so the scaled width equals the rect's and no group runs
    // past it.
    if (dest.width() % kWrittenPixels == 0) {
        uint8_t* const destPlanes[1] = {first};
        const int destStrides[1] = {static_cast<int>(stride)};
        sws_scale(scaler, sourcePlanes, sourceStrides, 0, source.height(), destPlanes, destStrides);
        return true;
    }
    // Into the scratch picture, with room for the whole groups, then copied at the rect's width: straight
    // into place, the pixels past it would land on the neighbour's.
    const int32_t scratchWidth = (scaledWidth + kWrittenPixels - 1) / kWrittenPixels * kWrittenPixels;
    // The width has to match, while a taller scratch picture is reused and its lower rows ignored.
    // A rect 13 wide is scaled to 14, held in 16 and copied as 13.
    if (_scratch.width() != scratchWidth || _scratch.height() < dest.height()) {
        _scratch = QImage(scratchWidth, dest.height(), QImage::Format_RGB32);
    }
    uint8_t* const scratchPlanes[1] = {_scratch.bits()};
    const int scratchStrides[1] = {static_cast<int>(_scratch.bytesPerLine())};
    sws_scale(scaler, sourcePlanes, sourceStrides, 0, source.height(), scratchPlanes, scratchStrides);
    for (int32_t row = 0; row < dest.height(); ++row) {
        std::memcpy(first + row * stride, _scratch.constScanLine(row), static_cast<size_t>(dest.width()) * 4);
    }
    return true;
}

SwsContext* PictureScaler::context(int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight) {
    for (size_t i = 0; i < _contexts.size(); ++i) {
        // Copied, not referenced: the erase and insert below shift the elements.
        const Entry entry = _contexts[i];
        if (entry.sourceWidth == sourceWidth && entry.sourceHeight == sourceHeight && entry.destWidth == destWidth &&
            entry.destHeight == destHeight) {
            _contexts.erase(_contexts.begin() + static_cast<std::ptrdiff_t>(i));
            _contexts.insert(_contexts.begin(), entry);
            return entry.context;
        }
    }
    SwsContext* created = sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_YUV420P, destWidth, destHeight,
                                         AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!created) {
        return nullptr;
    }
    // Eviction waits until the new context exists, so a failure leaves the cache as it was. The
    // last entry is the one unused for longest.
    if (_contexts.size() == kMaxContexts) {
        sws_freeContext(_contexts.back().context);
        _contexts.pop_back();
    }
    _contexts.insert(_contexts.begin(), Entry{sourceWidth, sourceHeight, destWidth, destHeight, created});
    return created;
}

} // namespace platform::gfx

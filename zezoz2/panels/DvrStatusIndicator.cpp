/*
 * Draws one status cell by using its state number directly as an index into a borrowed image list;
 * setState stores the number and invalidates, and paint picks and centres the picture.
 */
#include "zezoz2/panels/DvrStatusIndicator.h"

#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/Styles.h"

using namespace platform::ui;

void DvrStatusIndicator::create(int32_t x, int32_t y, CWnd* parent, const platform::gfx::ImageList* images) {
    _images = images;
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(CPoint(x, y), CSize(kSize, kSize)),
                 parent, 0);
    // _state starts at 0, so on the first create this counts as a change and also measures the
    // images.
    setState(kOff);
}

void DvrStatusIndicator::setState(int32_t state) {
    if (state == _state) {
        return;
    }
    _state = state;
    _imageSize = _images ? _images->getImageSize() : CSize(0, 0);
    if (getSafeHwnd()) {
        invalidate(false);
    }
}

void DvrStatusIndicator::paint(CDC* dc) {
    const CRect client = getClientRect();
    dc->fillRect(client, OemIdentifier::getInstance()->getLnf()->getColor(246));
    if (!_images) {
        return;
    }
    // _state keeps its value while the cell is disabled, so enabling it brings the former picture
    // back.
    const int32_t index = isWindowEnabled() ? _state : kNotPresent;
    _images->draw(*dc, index,
                  CPoint((client.width() - _imageSize.cx) / 2, (client.height() - _imageSize.cy) / 2));
}

LRESULT DvrStatusIndicator::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE) {
        const LRESULT result = defWindowProc(message, wParam, lParam);
        invalidate(false);
        return result;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}

/*
 * Creates the edit control, then applies colours and font, and last moves the text rectangle down
 * to centre a line. The font must be set before that step, which measures it.
 */
#include "uikit/TextBox.h"

#include <cstdlib>

#include "platform/gfx/LogFont.h"
#include "platform/ui/EditSupport.h"
#include "platform/ui/WindowFont.h"

using namespace platform::ui;
using platform::gfx::colorRefFromArgb;

void TextBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                     const LnfAttributes& attributes) {
    _attributes = attributes;
    // ES_MULTILINE is needed because a Windows edit control accepts a formatting rectangle only in
    // multi-line mode.
    if (!CEdit::create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL,
                       CRect(CPoint(x, y), CSize(width, height)), parent, id)) {
        return;
    }
    removeEditFrame(*this);
    setEditColors(*this, colorRefFromArgb(_attributes.getColor(1)),
                  colorRefFromArgb(_attributes.getColor(0)));
    if (const Font* font = _attributes.getFont(3)) {
        _font = *font;
        setWindowFont(*this, *_font, false);
    }
    // A logical font height can be negative, hence abs. Height 24 and font height 12 give a pad of
    // (24 - 12 - 3) / 2 = 4.
    const int32_t fontHeight = std::abs(platform::gfx::logFontHeight(getWindowFont(*this)));
    const int32_t pad = (height - fontHeight - 3) / 2;
    CRect rect = getEditRect(*this);
    rect.top = pad;
    rect.bottom += pad;
    setEditRect(*this, rect);
}

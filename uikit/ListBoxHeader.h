#pragma once

#include <cstdint>

#include "platform/ui/ListCtrl.h"
#include "uikit/PaintableWnd.h"

// The themed column header of a list box: it takes over the list's header and draws it from images 0 left
// end, 1 right end, 2 body and 3 column divider, with the captions in colour 5 (grey while the list is
// disabled) and font 4; the header is as high as image 0.
class ListBoxHeader {
public:
    // Takes over the list's header; the list must outlive nothing of it (the list owns this object).
    explicit ListBoxHeader(platform::ui::CListCtrl& list);
    ListBoxHeader(const ListBoxHeader&) = delete;
    ListBoxHeader& operator=(const ListBoxHeader&) = delete;

    // Copies the attributes; captions are laid out near and centred; redraws a visible header at once.
    void setAttributes(const LnfAttributes& attributes);
    int32_t getTextAlignment() const { return _textAlignment; }
    int32_t getLineAlignment() const { return _lineAlignment; }

private:
    void layout();
    void paint(CDC& dc);

    platform::ui::CListCtrl& _list;
    LnfAttributes _attributes;
    int32_t _textAlignment = 0;
    int32_t _lineAlignment = 1;
};

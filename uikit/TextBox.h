#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/Edit.h"
#include "uikit/PaintableWnd.h"

// The themed text field: a system edit control in the theme's font (3) and colours (0 background, 1 text)
// whose text is centred vertically.
class TextBox : public platform::ui::CEdit {
public:
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes);

private:
    LnfAttributes _attributes;
    std::optional<Font> _font;
};

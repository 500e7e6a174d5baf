#pragma once

#include "uikit/ImageCheckButton.h"
#include "uikit/RadioRing.h"

// An image button of a radio group (a ring through next); it uses the check button's window class.
class ImageRadioButton : public RadioRing<ImageRadioButton, ImageButton> {
public:
    void create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes) override;
};

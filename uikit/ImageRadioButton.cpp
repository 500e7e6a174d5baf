/*
 * Creates its window under the check button's class name, so it registers none itself.
 */
#include "uikit/ImageRadioButton.h"

void ImageRadioButton::create(int32_t x, int32_t y, CWnd* parent, uint32_t id,
                              const LnfAttributes& attributes) {
    createWithClass(ImageCheckButton::kClassName, x, y, parent, id, attributes);
}

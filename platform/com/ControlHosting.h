#pragma once

#include "platform/com/Unknown.h"

// Ours: a control answers this to put its window into a host window, as a child at an id and a
// rectangle (window handles as the window layer gives them).
struct IControlHosting : IUnknown {
    virtual HRESULT CreateControlWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height, uintptr_t* window) = 0;
    virtual HRESULT DestroyControlWindow() = 0;
};

namespace platform::com {
extern const IID IID_IControlHosting;
}

#pragma once

#include <string>

#include "platform/gfx/DC.h"

// The map page of the GPS panel: a browser view, a child of the panel, used on the UI thread only.
class GpsMapPage {
public:
    virtual ~GpsMapPage() = default;
    virtual void load(const std::string& url) = 0;
    virtual void runScript(const std::wstring& script) = 0;
    // The view's rectangle in the panel's client area; an empty one hides it.
    virtual void place(const platform::gfx::CRect& rect) = 0;
};

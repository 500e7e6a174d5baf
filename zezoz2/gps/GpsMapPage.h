#pragma once

#include <string>

#include "platform/gfx/DC.h"

// The map page of the GPS panel: a browser view, a child of the panel, used on the UI thread only.
class GpsMapPage {
public:
    virtual ~GpsMapPage() = default;
    // Loads the local page; once it has loaded, runs the script (when not empty).
    virtual void load(const std::string& path, const std::wstring& loadedScript) = 0;
    virtual void runScript(const std::wstring& script) = 0;
    // The view's rectangle in the panel's client area; an empty one hides it.
    virtual void place(const platform::gfx::CRect& rect) = 0;
};

#pragma once

#include <string>

#include "platform/browser/Browser.h"

// The window through which a dialog hosts the web browser: a dialog item of the browser's class
// (platform::browser::Browser::kClassName) bound to this object.
class CWebBrowser : public platform::browser::Browser {
public:
    using Browser::Browser;

    // Opens the page (the browser's Navigate, with no flags, frame, post data or headers); false, opening
    // nothing, unless the address is an absolute http or https address with a host.
    bool navigate(const std::wstring& url) { return loadUrl(url); }
};

#pragma once

#include <string>

class QUrl;

namespace platform::browser {

// An absolute http or https address with a host: the only places a browser opens or is led to.
bool isWebAddress(const QUrl& url);
bool isWebAddress(const std::wstring& address);

} // namespace platform::browser

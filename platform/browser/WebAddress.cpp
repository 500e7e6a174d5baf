/*
 * Accepts an address only when it parses, has a host and uses http or https; text is parsed
 * strictly first.
 */
#include "platform/browser/WebAddress.h"

#include <QUrl>

namespace platform::browser {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool isWebAddress(const std::wstring& address) {
    return isWebAddress(QUrl(QString::fromStdWString(address), QUrl::StrictMode));
}

} // namespace platform::browser

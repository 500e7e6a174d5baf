/*
 * Builds a theme, then hands its brand word to the OEM singleton; if that throws, the theme is
 * freed.
 */
#include "lnf/EditionIdentification.h"

#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"

std::unique_ptr<Lnf> identifyEdition(AbstractOemFactory& factory, const std::wstring& folder) {
    auto lnf = std::make_unique<Lnf>(folder);
    OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(lnf->getBrand()));
    return lnf;
}

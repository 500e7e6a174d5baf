/*
 * Turns the brand word of a look-and-feel folder into an edition object, held with the theme in
 * one process-wide instance until release.
 */
#include "oem/OemIdentifier.h"

#include "basekit/Exception.h"
#include "oem/OemCode.h"
#include "platform/sys/CodePage.h"

OemIdentifier* OemIdentifier::getInstance() {
    return singletonInstance<OemIdentifier>();
}

void OemIdentifier::init(AbstractOemFactory& factory, const std::wstring& folder) {
    // Assigning frees the previous theme, so a pointer from an earlier getLnf is dead from here
    // on.
    _lnf = std::make_unique<Lnf>(folder);
    const int32_t code = oemCodeOf(platform::sys::utf8ToWide(_lnf->getBrand()));
    if (code == kOemNone) {
        throw Exception("Exception", ".\\oem\\OemIdentifier", 90, __PRETTY_FUNCTION__, 0, "OEM undefined",
                        nullptr);
    }
    _code = code;
    _oem = factory.create(code);
}

void OemIdentifier::release() {
    _code = 0;
    _oem.reset();
    _lnf.reset();
}

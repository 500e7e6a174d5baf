/*
 * Turns the parsed switches into a Site value, trying the stored sites first and building a new
 * one last. A lookup that finds nothing falls through to the next step, so an id that is no longer
 * stored can still be resolved by MAC or by address. Stored sites are read under the container's
 * mutex and handed out as copies.
 */
#include "zezoz2/CommandLineSite.h"

#include "appdata/SiteContainer.h"
#include "platform/sys/CodePage.h"

namespace zezoz2 {

std::optional<Site> commandLineSite(const CommandLineInfo& info, bool playback) {
    SiteContainer& sites = *SiteContainer::getInstance();
    if (!info.siteId.empty()) {
        const UniqueID id(platform::sys::wideToUtf8(info.siteId).c_str());
        if (id.notEquals(UniqueID())) {
            MutexLock lock(sites.mutex());
            if (const Site* found = sites.find(id)) {
                // The copy is made before the lock is released, so the caller holds no pointer
                // into the container.
                return *found;
            }
        }
    }
    if (!info.siteMac.empty()) {
        const std::string mac = platform::sys::wideToAnsi(info.siteMac);
        MutexLock lock(sites.mutex());
        for (const auto& [id, site] : sites.records()) {
            if (site->getMac() == mac) {
                return *site;
            }
        }
    }
    if (info.siteName.empty() || info.siteAddress.empty() || info.sitePort == 0) {
        return std::nullopt;
    }
    Site site;
    site.setName(platform::sys::wideToAnsi(info.siteName));
    site.setAddress(platform::sys::wideToAnsi(info.siteAddress));
    site.setCameraCount(16);
    // A password without a user is ignored.
    if (!info.siteUser.empty()) {
        site.setCredentials(platform::sys::wideToAnsi(info.siteUser).c_str(), true,
                            platform::sys::wideToAnsi(info.sitePassword).c_str());
    }
    if (playback) {
        site.setPlaybackPort(info.sitePort);
    } else {
        site.setLivePort(info.sitePort);
    }
    return site;
}

} // namespace zezoz2

/*
 * Builds the row texts only to exercise the conversions, then checks the site's bounds; a record
 * that yields no site passes.
 */
#include "DeviceRows.h"

#include "appdata/Site.h"
#include "zezoz2/dialogs/connect/IMSDeviceSite.h"

namespace fuzz {
bool readDeviceRow(const IMSIPDevice& record) {
    imsdevice::fieldText(record.deviceName);
    imsdevice::fieldText(record.address);
    imsdevice::fieldText(record.description);
    Site site;
    return !imsdevice::siteOf(record, site) || (site.getSetupPort() <= 65535 && site.getCameraCount() <= 16);
}
} // namespace fuzz

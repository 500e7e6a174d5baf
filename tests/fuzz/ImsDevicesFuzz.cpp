// An integration server's reply to the device list as the connection dialog reads it: the reply parsed,
// its content decoded and read as the device list, each device made into the library's record, then the
// record's row texts and the site it opens as.
#include "CIMSPCommandResponse.h"
#include "CIMSPIPDevices.h"
#include "CXML.h"
#include "DeviceRecord.h"
#include "DeviceRows.h"
#include "FuzzTarget.h"
#include "IMSPContent.h"

DVR_FUZZ_TARGET(fuzzImsDevices) {
    CIMSPCommandResponse response;
    response.Parse(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    if (!response.IsComplete()) {
        return 0;
    }
    CIMSPIPDevices devices;
    CXML::FromXml(DecodeContent(response.GetContentEncoding(), response.GetContent()), devices);
    for (const CIMSPIPDevice& device : devices.Items()) {
        IMSIPDevice record{};
        record.size = static_cast<int32_t>(sizeof(IMSIPDevice));
        FillDeviceRecord(record, device);
        if (!fuzz::readDeviceRow(record)) {
            return 1;
        }
    }
    return 0;
}

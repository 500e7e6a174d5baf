// An integration server's byte stream: fed to the protocol engine in pieces as the transport hands them on,
// and read response by response, each content decoded and read as the documents the client asks for.
#include <algorithm>

#include "CIMSPCommandResponse.h"
#include "CIMSPIPDevice.h"
#include "CIMSPIPDevices.h"
#include "CIMSPProtocol.h"
#include "CIMSPServers.h"
#include "CXML.h"
#include "FuzzTarget.h"
#include "IMSPContent.h"

namespace {
void readDocuments(const CIMSPCommandResponse& response) {
    const std::u16string text = DecodeContent(response.GetContentEncoding(), response.GetContent());
    CIMSPIPDevices devices;
    CXML::FromXml(text, devices);
    CIMSPIPDevice device;
    CXML::FromXml(text, device);
    CIMSPServers servers;
    CXML::FromXml(text, servers);
}
} // namespace

DVR_FUZZ_TARGET(fuzzImsp) {
    // The first byte sets the size of the pieces.
    const size_t piece = size > 0 ? data[0] % 64 + 1 : 1;
    CIMSPProtocol protocol;
    for (size_t at = 0; at < size; at += piece) {
        protocol.OnReceive(data + at, static_cast<uint32_t>(std::min(piece, size - at)));
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at < size) {
        CIMSPCommandResponse response;
        const uint32_t used = response.Parse(bytes + at, static_cast<uint32_t>(size - at));
        if (response.IsComplete()) readDocuments(response);
        if (used == 0) break;
        at += used;
    }
    return 0;
}

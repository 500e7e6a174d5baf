/*
 * Builds and sends the setup requests, and supplies default answers for a setup client. Each send
 * method gives sendRequest a builder that has the setup analyzer fill the packet, all at normal
 * priority. The profile check requires the setup service, while the product and OEM checks accept
 * everything. Received setup events do nothing until a subclass overrides their handlers.
 */
#include "protocol/setup/SetupClientFacade.h"

#include "protocol/ProfileList.h"
#include "protocol/session/ConnectionState.h"
#include "protocol/setup/SetupClientPacketAnalyzer.h"

namespace {
constexpr const char* kSourceFile = "..\\protocol\\setup\\SetupClientFacade";
constexpr uint8_t kSetupService = 3;
} // namespace

// The one check here that can refuse: service 3 must be among the profiles.
bool SetupClientFacade::checkProfile(const IProfileList& profiles) {
    return profiles.hasProfile(kSetupService);
}

bool SetupClientFacade::checkProduct(const ProductInfo&) {
    return true;
}

bool SetupClientFacade::checkOem(const RemoteOemInfo&) {
    return true;
}

// Empty bodies rather than pure virtuals, so a subclass overrides just the events it cares about.
void SetupClientFacade::exportRequestReceived(int32_t, uint32_t) {}
void SetupClientFacade::fileTransferGetReceived(int32_t, uint32_t) {}
// SetupClient does not override this one, so there the event ends here.
void SetupClientFacade::fileTransferGetByDateTimeReceived(int32_t, uint32_t, const DateTime&,
                                                          const DateTime&) {}
void SetupClientFacade::fileTransferStartReceived(int32_t, uint32_t) {}
void SetupClientFacade::fileTransferDataReceived(int32_t, const FileTransferData&) {}
void SetupClientFacade::fileTransferFeedBackReceived(int32_t, uint32_t) {}
void SetupClientFacade::motionZoneReadyReceived(int32_t, const MotionZoneReady&) {}
void SetupClientFacade::privacyZoneReadyReceived(int32_t, const PrivacyZoneReady&) {}
// This and the next are also left as they are by SetupClient.
void SetupClientFacade::message313Received(int32_t, uint32_t, uint32_t) {}
void SetupClientFacade::systemDateTimeReceived(int32_t, const DateTime&) {}

// The cast is unchecked: a subclass's createPacketAnalyzer must return a SetupClientPacketAnalyzer
// and never null. SetupClient returns the same member each time, so all its builds share one
// analyzer.
SetupClientPacketAnalyzer& SetupClientFacade::setupAnalyzer() {
    return static_cast<SetupClientPacketAnalyzer&>(*createPacketAnalyzer());
}

// The pattern for every send below. The builder captures by reference, so it must run before
// sendRequest returns. Line and function are expanded in each method, which makes them name the
// request and not a common helper.
void SetupClientFacade::sendRequestSetupInfo(int32_t handle) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildRequestSetupInfo(packet); });
}

void SetupClientFacade::sendNetworkInput(int32_t handle, const NetworkInput& input) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildNetworkInput(packet, input); });
}

// A full send lane is not handled at this level; SetupClient catches the overflow exception and
// tries again.
void SetupClientFacade::sendUpgradePackageInfo(int32_t handle, int32_t infoLength, int32_t size) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__, [&](Packet& packet) {
        return setupAnalyzer().buildUpgradePackageInfo(packet, infoLength, size);
    });
}

// One call makes one packet. Index, data and length go to the analyzer unchecked, so cutting the
// package into chunks is up to the caller.
void SetupClientFacade::sendUpgradePackage(int32_t handle, int32_t index, const char* data, int32_t length) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__, [&](Packet& packet) {
        return setupAnalyzer().buildUpgradePackage(packet, index, data, length);
    });
}

void SetupClientFacade::sendUpgradePackageDone(int32_t handle, int32_t lastIndex, int32_t size) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__, [&](Packet& packet) {
        return setupAnalyzer().buildUpgradePackageDone(packet, lastIndex, size);
    });
}

// The pointer must not be null, as it is dereferenced when the packet is built. SetupClient passes
// the address of a reference.
void SetupClientFacade::sendTitleInfo(int32_t handle, const TitleInfo* info) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildTitleInfo(packet, *info); });
}

// The two times are passed on in the order given, with no test that the first is the earlier.
void SetupClientFacade::sendFileTransferGetByDateTime(int32_t handle, FileTransferType type,
                                                      const DateTime& from, const DateTime& to) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__, [&](Packet& packet) {
        return setupAnalyzer().buildFileTransferGetByDateTime(packet, type, from, to);
    });
}

void SetupClientFacade::sendFileTransferGet(int32_t handle, FileTransferType type, const char* name) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildFileTransferGet(packet, type, name); });
}

void SetupClientFacade::sendFileTransferStart(int32_t handle, int32_t type, const char* name) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__, [&](Packet& packet) {
        // The signed type becomes unsigned here, so -1 would be sent on as 4294967295.
        return setupAnalyzer().buildFileTransferStart(packet, static_cast<uint32_t>(type), name);
    });
}

// Needs a non-null pointer, which has to stay valid until the packet is built.
void SetupClientFacade::sendFileTransferContinue(int32_t handle, const FileTransferData* data) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildFileTransferContinue(packet, *data); });
}

void SetupClientFacade::sendFileTransferFeedBack(int32_t handle, FileTransferFeedBack value) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildFileTransferFeedBack(packet, value); });
}

// Null is not allowed here either.
void SetupClientFacade::sendSetPasswordInfo(int32_t handle, const SetPasswordInfo* info) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildSetPasswordInfo(packet, *info); });
}

void SetupClientFacade::sendGetSystemDateTime(int32_t handle) {
    sendRequest(handle, PRIORITY_NORMAL, kSourceFile, __LINE__, __PRETTY_FUNCTION__,
                [&](Packet& packet) { return setupAnalyzer().buildGetSystemDateTime(packet); });
}

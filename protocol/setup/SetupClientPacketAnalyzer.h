#pragma once

#include <cstdint>

#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/setup/SetupRecords.h"

class DateTime;
class SetupClientFacade;

// Reads the setup packets of a logged-in session for the facade's callbacks (the records live on the
// reader's stack for the call) and builds the setup requests. A packet whose record does not fit the bytes
// received is dropped with a debug line; nothing past the body is read.
class SetupClientPacketAnalyzer : public ClientPacketAnalyzer {
public:
    bool analyze(int32_t handle, Packet& packet, ISessionFacade& facade) override;

    virtual bool buildRequestSetupInfo(Packet& packet);
    virtual bool buildNetworkInput(Packet& packet, const NetworkInput& input);
    virtual bool buildUpgradePackageInfo(Packet& packet, int32_t infoLength, int32_t size);
    virtual bool buildUpgradePackage(Packet& packet, int32_t index, const char* data, int32_t length);
    virtual bool buildUpgradePackageDone(Packet& packet, int32_t lastIndex, int32_t size);
    virtual bool buildTitleInfo(Packet& packet, const TitleInfo& info);
    virtual bool buildFileTransferGet(Packet& packet, uint32_t type, const char* name);
    virtual bool buildFileTransferGetByDateTime(Packet& packet, uint32_t type, const DateTime& from,
                                                const DateTime& to);
    virtual bool buildFileTransferStart(Packet& packet, uint32_t type, const char* name);
    virtual bool buildFileTransferContinue(Packet& packet, const FileTransferData& data);
    virtual bool buildFileTransferFeedBack(Packet& packet, uint32_t value);
    virtual bool buildSetPasswordInfo(Packet& packet, const SetPasswordInfo& info);
    // With the computer's current local time.
    virtual bool buildGetSystemDateTime(Packet& packet);

private:
    void read(int32_t handle, Packet& packet, SetupClientFacade& facade);
};

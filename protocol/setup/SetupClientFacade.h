/*
 * Joins the two directions of a setup session, with the handle telling which session a call
 * concerns. Packets that SetupClientPacketAnalyzer has read arrive at the Received callbacks, and
 * the send methods take the values that its build methods put into packets. The callbacks up to
 * titleInfoReceived are pure virtual, so a concrete facade must supply them; the later ones have
 * bodies and are overridden only where needed.
 */
#pragma once

#include <cstdint>

#include "protocol/facade/ClientFacade.h"
#include "protocol/setup/SetupRecords.h"

// Both classes appear here only by reference, so the declarations are enough; code that creates or
// reads a DateTime includes its header itself.
class DateTime;
class SetupClientPacketAnalyzer;

// The facade of setup sessions: it accepts recorders that offer the setup service, sends the setup
// requests and receives the setup packets as callbacks on the dispatcher's worker thread, with records
// that live for the call only.
class SetupClientFacade : public ClientFacade {
public:
    using ClientFacade::ClientFacade;

    bool checkProfile(const IProfileList& profiles) override;
    bool checkProduct(const ProductInfo& product) override;
    bool checkOem(const RemoteOemInfo& oem) override;

    virtual void message303Received(int32_t handle) = 0;
    virtual void message304Received(int32_t handle) = 0;
    virtual void screenInfoReceived(int32_t handle, const ScreenInfo& info) = 0;
    // image.data points into the received packet, so an implementation that draws later must copy
    // the bytes before it returns.
    virtual void screenImageReceived(int32_t handle, const ScreenImage& image) = 0;
    virtual void upgradeReadyReceived(int32_t handle, const UpgradeReady& ready) = 0;
    virtual void upgradeResultReceived(int32_t handle, const UpgradeResult& result) = 0;
    virtual void titleInfoReceived(int32_t handle, const TitleInfo& info) = 0;
    virtual void exportRequestReceived(int32_t handle, uint32_t value);
    // The type is the word as received, not checked against FileTransferType, so an override must
    // cope with other values.
    virtual void fileTransferGetReceived(int32_t handle, uint32_t type);
    virtual void fileTransferGetByDateTimeReceived(int32_t handle, uint32_t type, const DateTime& from,
                                                   const DateTime& to);
    virtual void fileTransferStartReceived(int32_t handle, uint32_t value);
    // data.data points into the packet as well; write or copy the chunk before returning.
    virtual void fileTransferDataReceived(int32_t handle, const FileTransferData& data);
    virtual void fileTransferFeedBackReceived(int32_t handle, uint32_t value);
    virtual void motionZoneReadyReceived(int32_t handle, const MotionZoneReady& ready);
    virtual void privacyZoneReadyReceived(int32_t handle, const PrivacyZoneReady& ready);
    virtual void message313Received(int32_t handle, uint32_t first, uint32_t second);
    virtual void systemDateTimeReceived(int32_t handle, const DateTime& time);

    // Each throws InvalidSessionHandleException for an unknown handle and passes SendQueueOverflowException.
    void sendRequestSetupInfo(int32_t handle);
    void sendNetworkInput(int32_t handle, const NetworkInput& input);
    void sendUpgradePackageInfo(int32_t handle, int32_t infoLength, int32_t size);
    void sendUpgradePackage(int32_t handle, int32_t index, const char* data, int32_t length);
    void sendUpgradePackageDone(int32_t handle, int32_t lastIndex, int32_t size);
    void sendTitleInfo(int32_t handle, const TitleInfo* info);
    void sendFileTransferGetByDateTime(int32_t handle, FileTransferType type, const DateTime& from,
                                       const DateTime& to);
    void sendFileTransferGet(int32_t handle, FileTransferType type, const char* name);
    void sendFileTransferStart(int32_t handle, int32_t type, const char* name);
    void sendFileTransferContinue(int32_t handle, const FileTransferData* data);
    void sendFileTransferFeedBack(int32_t handle, FileTransferFeedBack value);
    void sendSetPasswordInfo(int32_t handle, const SetPasswordInfo* info);
    // The request has the same packet type as the answer that reaches systemDateTimeReceived.
    void sendGetSystemDateTime(int32_t handle);

private:
    SetupClientPacketAnalyzer& setupAnalyzer();
};

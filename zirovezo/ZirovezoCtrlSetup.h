#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backup/INetworkFileSenderListener.h"
#include "backup/NetworkFileSender.h"
#include "backup/UpgradeSender.h"
#include "basekit/File.h"
#include "protocol/DigitalSignageImportOption.h"
#include "protocol/RemoteSystemInfo.h"
#include "zirovezo/RemoteSetupDialog.h"
#include "zirovezo/SetupSiteTable.h"
#include "zirovezo/ZirovezoCtrl.h"

// What the control keeps for its remote-setup session: the site, the dialog of the recorder's screen,
// the upgrade, export and import state and the recorder's options. The file sender reports to it.
struct ZirovezoCtrl::SetupRoad : INetworkFileSenderListener {
    explicit SetupRoad(ZirovezoCtrl& control) : control(control) { fileSender.setListener(this); }

    void sendStarted(int16_t handle, int32_t type, int32_t fileCount) override;
    void sendProgress(int16_t handle, int32_t type, const std::string& name, int32_t fileCount,
                      int32_t filesSent) override;
    void sendCompleted(int16_t handle, int32_t type) override;
    void sendFailed(int16_t handle, int32_t type, bool cancelled) override;

    // The sender idle, the upgrade idle, the export file closed.
    void resetTransfers();

    ZirovezoCtrl& control;
    SetupSiteTable site;
    std::unique_ptr<RemoteSetupDialog> dialog;
    NetworkFileSender fileSender;
    UpgradeSender upgradeSender;
    File exportFile;
    // The host's files of the current import.
    std::vector<std::wstring> importFiles;
    // While the files of a signage import are queued.
    bool queuing = false;
    DigitalSignageImportOption signageOption;
    RemoteSystemInfo systemInfo;
    // From the connection until the recorder's first screen piece: the wait runs, from this tick.
    bool waitingForScreen = false;
    uint32_t waitStart = 0;
    // The reason the control itself ended the session with, for its disconnection event; -1 for none.
    int32_t endReason = -1;
};

#pragma once

#include "protocol/ISyncOption.h"

// An option without a body: its presence in the hello is the whole message.
template <int32_t Code> class FeatureSwitchOption : public ISyncOption {
public:
    void read(ByteBuffer&) override {}
    void write(ByteBuffer&) const override {}
    int32_t size() const override { return 0; }
    int32_t optionId() const override { return Code; }
};

using NewAliveCheckOption = FeatureSwitchOption<SYNC_OPTION_NEW_ALIVE_CHECK>;
using SystemAlarmType = FeatureSwitchOption<SYNC_OPTION_SYSTEM_ALARM_TYPE>;
using PrivacyZoneOption = FeatureSwitchOption<SYNC_OPTION_PRIVACY_ZONE>;
using GpsDataOption = FeatureSwitchOption<SYNC_OPTION_GPS_DATA>;
using LogFileTransferOption = FeatureSwitchOption<SYNC_OPTION_LOG_FILE_TRANSFER>;
using MotionStayEventOption = FeatureSwitchOption<SYNC_OPTION_MOTION_STAY_EVENT>;
using SabotageEventOption = FeatureSwitchOption<SYNC_OPTION_SABOTAGE_EVENT>;
using AccountEncryptionOption = FeatureSwitchOption<SYNC_OPTION_ACCOUNT_ENCRYPTION>;
using BackupNetworkFailOption = FeatureSwitchOption<SYNC_OPTION_BACKUP_NETWORK_FAIL>;

// The process-wide NewAliveCheckOption that every client facade announces; made on first use.
NewAliveCheckOption& sharedNewAliveCheckOption();

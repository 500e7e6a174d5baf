#pragma once

#include <cstdint>

#include "protocol/INetStruct.h"

// The codes of the hello's sync options.
enum SyncOptionCode : int32_t {
    SYNC_OPTION_NONE = 0,
    SYNC_OPTION_PROFILE_LIST = 1,
    SYNC_OPTION_PRODUCT_INFO = 2,
    SYNC_OPTION_ENCRYPTION_KEY = 4,
    SYNC_OPTION_REMOTE_SYSTEM_INFO = 5,
    SYNC_OPTION_REQUEST_OPTION_LIST = 8,
    SYNC_OPTION_NEW_ALIVE_CHECK = 13,
    SYNC_OPTION_MOBILE_STREAMING = 14,
    SYNC_OPTION_DIGITAL_SIGNAGE_IMPORT = 15,
    SYNC_OPTION_REMOTE_OEM_INFO = 16,
    SYNC_OPTION_REMOTE_AUDIO_INFO = 17,
    SYNC_OPTION_MAX_MEDIA_SIZE = 18,
    SYNC_OPTION_LIVE_QUERY = 19,
    SYNC_OPTION_MOTION_ZONE = 20,
    SYNC_OPTION_PRODUCT_VERSION = 21,
    SYNC_OPTION_SYSTEM_ALARM_TYPE = 22,
    SYNC_OPTION_PUSH_NOTIFY = 23,
    SYNC_OPTION_PRIVACY_ZONE = 24,
    SYNC_OPTION_ENABLE_SETUP_BTS = 25,
    SYNC_OPTION_WEB_SETUP = 26,
    SYNC_OPTION_GPS_DATA = 27,
    SYNC_OPTION_HDD_SMART_INFO = 28,
    SYNC_OPTION_LOG_FILE_TRANSFER = 29,
    SYNC_OPTION_MOTION_STAY_EVENT = 30,
    SYNC_OPTION_SABOTAGE_EVENT = 31,
    SYNC_OPTION_ACCOUNT_ENCRYPTION = 32,
    SYNC_OPTION_BACKUP_NETWORK_FAIL = 33,
    SYNC_OPTION_SETUP_REMOTE_ADDR = 34,
};

// The code byte read from a stream, taken as signed: 1 to 34 except 3 stand for themselves, all else is 0.
int32_t syncOptionCode(uint8_t byte);

// A sync option record of the hello exchange.
class ISyncOption : public INetStruct {
public:
    // The bytes write produces: the option's length on the wire.
    virtual int32_t size() const = 0;
    virtual int32_t optionId() const = 0;
};

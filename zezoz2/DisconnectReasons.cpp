/*
 * Maps a numeric reason to a language key with one switch, without any state. The result is a
 * string literal, so it is never null and the caller must not free it. Codes without a case, such
 * as 11, 14 or 27, get the general disconnected key.
 */
#include "zezoz2/DisconnectReasons.h"

#include "oem/OemCode.h"

namespace zezoz2 {

const char* disconnectReasonKey(int32_t code, int32_t oemCode) {
    // In this one edition codes 20 and 21 give the same key, so the message does not tell whether
    // the user or the password was wrong.
    const bool oneKeyForAccounts = oemCode == kOemDIVEZ11_Oakt;
    switch (code) {
    case 3: return "IDS_NETWORK_DOWN";
    case 4: return "IDS_NETWORK_UNREACHABLE";
    case 5: return "IDS_REMOTE_SITE_DOWN";
    case 6: return "IDS_REMOTE_SITE_UNREACHABLE";
    case 7: return "IDS_REMOTE_SITE_NOT_FOUND";
    case 8: return "IDS_NO_REMOTE_SITE_RUNNING";
    case 9: return "IDS_REMOTE_SITE_RESET_CONNECTION";
    case 10: return "IDS_CONNECTION_TIMEOUT";
    case 13: return "IDS_REMOTE_SITE_NO_RESPONSE";
    case 15:
    case 16:
    case 17: return "IDS_PROTOCOL_NOT_SUPPORTED";
    case 18: return "IDS_OEM_NOT_SUPPORTED";
    case 19: return "IDS_LOGIN_FAILED";
    case 20: return oneKeyForAccounts ? "IDS_INVALID_USER_PASSWORD" : "IDS_UNKNOWN_USER";
    case 21: return oneKeyForAccounts ? "IDS_INVALID_USER_PASSWORD" : "IDS_INVALID_PASSWORD";
    case 22: return "IDS_PERMISSION_DENIED";
    case 23: return "IDS_NETWORK_ADDRESS_CHANGED";
    case 24: return "IDS_NETWORK_PORT_CHANGED";
    case 25: return "IDS_REMOTE_SITE_REBOOTING";
    case 26: return "IDS_REMOTE_SITE_SHUTDOWN";
    case 28: return "IDS_STORAGE_FORMMATED";
    case 29: return "IDS_REMOTE_SITE_CHANNEL_FULL";
    case 30: return "IDS_DATA_READ_FAIL";
    default: return "IDS_DISCONNECTED";
    }
}

} // namespace zezoz2

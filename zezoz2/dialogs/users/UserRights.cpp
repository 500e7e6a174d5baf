/*
 * Holds the list of operator rights and the rules for comparing user names. shown() builds the
 * list afresh from the current edition at each call, and isDefaultUser() relies on sameName() for
 * its comparison.
 */
#include "zezoz2/dialogs/users/UserRights.h"

#include <QString>

#include "appdata/User.h"
#include "basekit/Exception.h"
#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"

namespace UserRights {

std::vector<UserRight> shown() {
    const OemIdentifier& identifier = *OemIdentifier::getInstance();
    std::vector<UserRight> rights = {
        {kRightSetup, "IDS_SETUP", 1404},
        {kRightLive, "IDS_REMOTE_LIVE", 1405},
        {kRightPtz, identifier.getCode() == kOemLARCH ? "IDS_REMOTE_CAMERA_CONTROL" : "IDS_REMOTE_PTZ", kPtzBox},
        {kRightAlarm, "IDS_REMOTE_ALARM", 1407},
        {kRightVoice, "IDS_VOICE_TRANSMISSION", 1408},
        {kRightPlayback, "IDS_REMOTE_PLAYBACK", 1410},
        {kRightBackup, "IDS_REMOTE_BACKUP", 1411},
        {kRightRemoteSetup, "IDS_REMOTE_SETUP", 1412},
        {kRightUpgrade, "IDS_REMOTE_UPGRADE", 1413},
    };
    // Position 2 is the remote PTZ entry in the list above. An entry inserted before it would
    // shift it, and this would then remove the wrong right.
    if (!identifier.getOem()->hasPtzControl()) {
        rights.erase(rights.begin() + 2);
    }
    return rights;
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    return QString::compare(QString::fromStdWString(a), QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

bool isDefaultUser(const std::wstring& name) {
    const wchar_t* defaultName = OemIdentifier::getInstance()->getOem()->defaultUserName();
    // A null and an empty default name both throw, so an empty user name can't pass as the default
    // user.
    if (!defaultName || !*defaultName) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "The edition has no default user name.", nullptr);
    }
    return sameName(name, defaultName);
}

} // namespace UserRights

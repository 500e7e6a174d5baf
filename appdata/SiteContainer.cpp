/*
 * Keeps sites in their table and converts their credentials on the way in and out. keepsDigest
 * decides per site which field is enciphered: the user when the password is kept as a digest,
 * otherwise the password. toStoredForm, writeRow and fromStoredForm rely on that choice, so the
 * mode, the key and a row's auto_login must be the same at reading as at writing.
 */
#include "appdata/SiteContainer.h"

#include "appdata/RecordText.h"
#include "appdata/StoredSecrets.h"

SiteContainer* SiteContainer::getInstance() {
    return singletonInstance<SiteContainer>();
}

SiteContainer::SiteContainer() : RecordContainer<Site>("sites", 3000) {}

void SiteContainer::open(const std::string& path, bool encryptCredentials, const std::string& cipherKey) {
    MutexLock lock(mutex());
    // The mode and key are set before the base class opens the table, so that any rows read while
    // opening are already converted with them.
    _encryptCredentials = encryptCredentials;
    _cipherKey = cipherKey;
    RecordContainer<Site>::open(path);
}

void SiteContainer::afterOpen() {
    addGroupIdColumn();
}

void SiteContainer::toStoredForm(Site& site, bool) {
    if (keepsDigest(site) && !isPasswordDigest(site.getPassword())) {
        site.setPassword(passwordDigest(site.getPassword()).c_str());
    }
}

// A text that cannot be deciphered stays as read. A digest cannot be turned back, so for such a
// site just the user is recovered.
void SiteContainer::fromStoredForm(Site& site) {
    std::string plain;
    if (keepsDigest(site)) {
        if (decipherText(site.getUser(), _cipherKey, plain)) {
            site.setUser(plain.c_str());
        }
    } else if (decipherText(site.getPassword(), _cipherKey, plain)) {
        site.setPassword(plain.c_str());
    }
}

void SiteContainer::createTable() {
    SqlText sql("CREATE TABLE %q (id TEXT PRIMARY KEY,name TEXT,address TEXT,description TEXT,mac TEXT,"
                "live_port INTEGER NOT NULL,playback_port INTEGER NOT NULL,setup_port INTEGER NOT NULL,"
                "user TEXT,password TEXT,auto_login INTEGER NOT NULL,layout INTEGER NOT NULL,"
                "camera_count INTEGER NOT NULL,audio_count INTEGER NOT NULL,sensor_count INTEGER NOT NULL,"
                "alarm_count INTEGER NOT NULL,",
                name().c_str());
    // The last title is appended apart because the group column follows it; the 33 columns stand
    // in the order of readRow's positions.
    for (int32_t i = 1; i < Site::kCameras; ++i) {
        sql.append("cam%d TEXT,", i);
    }
    sql.append("cam%d TEXT, groupId TEXT);", Site::kCameras);
    database().execute(sql.c_str());
    database().execute("CREATE UNIQUE INDEX sites_idx ON sites(id);");
}

// Writes the password of a digest site as it stands, so toStoredForm must have run before.
void SiteContainer::writeRow(const char* verb, const Site& site) {
    const std::string user = keepsDigest(site) ? encipherText(site.getUser(), _cipherKey) : site.getUser();
    const std::string password =
        keepsDigest(site) ? site.getPassword() : encipherText(site.getPassword(), _cipherKey);
    SqlText sql(
        "%s INTO %q (id, name, address, description, mac, live_port, playback_port, setup_port, user, "
        "password, auto_login, layout, camera_count, audio_count, sensor_count, alarm_count, ",
        verb, name().c_str());
    for (int32_t i = 1; i < Site::kCameras; ++i) {
        sql.append("cam%d, ", i);
    }
    sql.append("cam%d, groupId) ", Site::kCameras);
    sql.append("VALUES ('%q', '%q', '%q', '%q', '%q', %d, %d, %d, '%q', '%q', %d, %d, %d, %d, %d, %d, ",
               idText(site.getId()).c_str(), site.getName(), site.getAddress().c_str(),
               site.getDescription().c_str(), site.getMac().c_str(), site.getLivePort(),
               site.getPlaybackPort(), site.getSetupPort(), user.c_str(), password.c_str(),
               site.getAutoLogin() ? 1 : 0, site.getLayout(), site.getCameraCount(), site.getAudioCount(),
               site.getSensorCount(), site.getAlarmCount());
    // Titles count from 0 and columns from 1: title 0 goes to cam1, title 15 to cam16.
    for (int32_t i = 0; i < Site::kCameras - 1; ++i) {
        sql.append("'%q', ", site.getCameraTitle(i).c_str());
    }
    sql.append("'%q', '%q');", site.getCameraTitle(Site::kCameras - 1).c_str(),
               idText(site.getGroupId()).c_str());
    database().execute(sql.c_str());
}

#pragma once

#include <cstdint>
#include <string>

#include "appdata/AbstractDatabaseRecord.h"
#include "basekit/UniqueID.h"

// Rights: bits of a user's authority.
constexpr uint32_t kRightSetup = 0x1;
constexpr uint32_t kRightLive = 0x100;
constexpr uint32_t kRightPtz = 0x200;
constexpr uint32_t kRightAlarm = 0x400;
constexpr uint32_t kRightVoice = 0x800;
constexpr uint32_t kRightPlayback = 0x10000;
constexpr uint32_t kRightBackup = 0x20000;
// Local playback of a backup file named on the command line.
constexpr uint32_t kRightLocalPlayback = 0x100000;
constexpr uint32_t kRightLocalPlayback2 = 0x200000;
constexpr uint32_t kRightRemoteSetup = 0x1000000;
constexpr uint32_t kRightUpgrade = 0x2000000;
constexpr uint32_t kAllRights = 0xFFFFFFFFu;

// A program user. In the container's cache the password holds its stored form, the salted digest.
class User : public AbstractDatabaseRecord {
public:
    // Columns: id, name, description, authority, password.
    void readRow(RowSet& row) override;

    const UniqueID& getId() const { return _id; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    const std::string& getPassword() const { return _password; }
    void setPassword(const std::string& password) { _password = password; }
    uint32_t getAuthority() const { return _authority; }
    void setAuthority(uint32_t authority) { _authority = authority; }
    bool hasRight(uint32_t right) const { return (_authority & right) != 0; }

private:
    UniqueID _id;
    std::string _name;
    std::string _description;
    std::string _password;
    uint32_t _authority = 0;
};

#pragma once

#include <cstdint>
#include <string>

#include "appdata/IDatabaseListener.h"
#include "appdata/User.h"
#include "basekit/thread/ISingleton.h"

// The user who logged in, and the login check against the user table.
class Authorizer : public ISingleton, public IDatabaseListener {
public:
    static constexpr int32_t kLoggedIn = 0;
    static constexpr int32_t kUnknownUser = -1;
    static constexpr int32_t kWrongPassword = -2;

    static Authorizer* getInstance();

    // Clears the current user, then looks for a user of exactly that name whose stored digest is the
    // digest of the password as typed. 0 logs that user in (a copy of it), -1 no user has the name, -2 a
    // user has it but the password differs.
    int32_t login(const std::string& name, const std::string& password);
    // The copy of the logged-in user (an empty user with no rights before the first login); its authority
    // may be set directly, as for the playback of a backup file.
    User& user() { return _user; }

    // The copy follows the table: an update of the logged-in user's row refreshes it, and the removal of
    // that row drops every right.
    void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override;

private:
    template <class T> friend T* singletonInstance();
    Authorizer() = default;

    User _user;
};

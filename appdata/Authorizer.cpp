/*
 * Checks a name and password against the cached users and keeps a copy of the match, which the
 * table's change notices then keep current.
 */
#include "appdata/Authorizer.h"

#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"

Authorizer* Authorizer::getInstance() {
    return singletonInstance<Authorizer>();
}

int32_t Authorizer::login(const std::string& name, const std::string& password) {
    _user = User();
    UserContainer* users = UserContainer::getInstance();
    const std::string digest = passwordDigest(password);
    MutexLock lock(users->mutex());
    bool nameFound = false;
    for (const auto& [id, user] : users->records()) {
        if (user->getName() != name) {
            continue;
        }
        if (user->getPassword() == digest) {
            _user = *user;
            // Runs at every login; addListener ignores a listener it already holds.
            users->addListener(this);
            return kLoggedIn;
        }
        // The search goes on, since another record may carry the same name with the right
        // password.
        nameFound = true;
    }
    return nameFound ? kWrongPassword : kUnknownUser;
}

void Authorizer::onTableChanged(int32_t change, const AbstractDatabaseRecord& record) {
    const auto* changed = dynamic_cast<const User*>(&record);
    if (!changed || !(changed->getId() == _user.getId())) {
        return;
    }
    if (change == kUpdated) {
        _user = *changed;
    } else if (change == kRemoved) {
        // Only the authority is cleared; name and id stay readable.
        _user.setAuthority(0);
    }
}

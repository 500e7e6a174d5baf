/*
 * Keeps the program users in a database table and converts each between its stored form and the
 * one in memory. The password is turned into a digest and remains one in the cache, whereas the
 * name is enciphered only while a row is written and deciphered on the way back. The cipher
 * settings given to open therefore govern reading and writing alike.
 */
#include "appdata/UserContainer.h"

#include "appdata/RecordText.h"
#include "appdata/StoredSecrets.h"

UserContainer* UserContainer::getInstance() {
    return singletonInstance<UserContainer>();
}

UserContainer::UserContainer() : RecordContainer<User>("users", 100) {}

void UserContainer::open(const std::string& path, bool encrypted, const std::string& cipherKey) {
    MutexLock lock(mutex());
    // Set before the base opens the table, because fromStoredForm needs both.
    _encrypted = encrypted;
    _cipherKey = cipherKey;
    RecordContainer<User>::open(path);
}

bool UserContainer::addDefaultUser(const std::string& name) {
    MutexLock lock(mutex());
    if (!isOpen() || rowCount() > 0) {
        return false;
    }
    auto user = std::make_unique<User>();
    user->setName(name);
    user->setDescription(name);
    user->setAuthority(kAllRights);
    return add(user);
}

// A new user's password is digested even when it looks like a digest; on update a digest is kept,
// since digesting it again would change it.
void UserContainer::toStoredForm(User& user, bool adding) {
    if (adding || !isPasswordDigest(user.getPassword())) {
        user.setPassword(passwordDigest(user.getPassword()));
    }
}

void UserContainer::fromStoredForm(User& user) {
    std::string name;
    // A name that does not decipher stays as stored.
    if (_encrypted && decipherText(user.getName(), _cipherKey, name)) {
        user.setName(name);
    }
}

void UserContainer::afterLoad() {
    for (const auto& [id, user] : records()) {
        if (!isPasswordDigest(user->getPassword())) {
            update(*user);
        }
    }
}

void UserContainer::createTable() {
    database().execute(
        SqlText("CREATE TABLE %q (id TEXT PRIMARY KEY,name TEXT,description TEXT,authority INTEGER "
                "NOT NULL,password TEXT);",
                name().c_str())
            .c_str());
    database().execute("CREATE UNIQUE INDEX users_idx ON users(id);");
}

// The authority is written signed: kAllRights becomes -1, and readRow casts it back to 0xFFFFFFFF.
void UserContainer::writeRow(const char* verb, const User& user) {
    const std::string storedName = _encrypted ? encipherText(user.getName(), _cipherKey) : user.getName();
    database().execute(
        SqlText("%s INTO %q (id, name, description, authority, password) VALUES ('%q', '%q', '%q', "
                "'%d', '%q');",
                verb, name().c_str(), idText(user.getId()).c_str(), storedName.c_str(),
                user.getDescription().c_str(), static_cast<int32_t>(user.getAuthority()),
                user.getPassword().c_str())
            .c_str());
}

#pragma once

#include <string>

#include "appdata/CipherAES.h"
#include "appdata/RecordContainer.h"
#include "appdata/User.h"

// The program users of the "users" table, at most 100 rows. Passwords are stored as their salted digests
// in every edition; a password that an earlier version stored in the clear is rewritten as its digest when
// the table is opened. In the encrypting editions the names are stored enciphered with the key text.
class UserContainer : public RecordContainer<User> {
public:
    static UserContainer* getInstance();

    void open(const std::string& path, bool encrypted,
              const std::string& cipherKey = CipherAES::defaultKey());
    bool isEncrypted() const { return _encrypted; }
    // Adds the user with every right, the name as name and description and an empty password, when the
    // table holds no user; true when it did.
    bool addDefaultUser(const std::string& name);

protected:
    // The password becomes its digest: always when the user is added, on update unless it is one already.
    void toStoredForm(User& user, bool adding) override;
    void fromStoredForm(User& user) override;
    void afterLoad() override;

    void createTable() override;

private:
    template <class T> friend T* singletonInstance();
    UserContainer();

    void writeRow(const char* verb, const User& user) override;

    bool _encrypted = false;
    std::string _cipherKey = CipherAES::defaultKey();
};

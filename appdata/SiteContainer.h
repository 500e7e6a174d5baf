#pragma once

#include <string>

#include "appdata/CipherAES.h"
#include "appdata/RecordContainer.h"
#include "appdata/Site.h"

// The sites of the "sites" table, at most 3000 rows.
//
// Stored credentials: in protected mode (the edition's encrypted folder) a site that logs in by itself
// keeps its password as the salted digest the recorder login uses, and its user enciphered. Every other
// password is stored enciphered with the key text and recovered on reading, so that it still serves the
// recorder's login; a password stored in the clear by an earlier version is read as it is.
class SiteContainer : public RecordContainer<Site> {
public:
    static SiteContainer* getInstance();

    void open(const std::string& path, bool encryptCredentials,
              const std::string& cipherKey = CipherAES::defaultKey());
    bool encryptsCredentials() const { return _encryptCredentials; }

protected:
    // Adds the group column to a table written before groups existed.
    void afterOpen() override;
    // In protected mode, the password of a site that logs in by itself becomes its digest unless it is a
    // digest already (an account prompt digests what was typed before the site is added).
    void toStoredForm(Site& site, bool adding) override;
    void fromStoredForm(Site& site) override;

    void createTable() override;

private:
    template <class T> friend T* singletonInstance();
    SiteContainer();

    bool keepsDigest(const Site& site) const { return _encryptCredentials && site.getAutoLogin(); }
    void writeRow(const char* verb, const Site& site) override;

    bool _encryptCredentials = false;
    std::string _cipherKey = CipherAES::defaultKey();
};

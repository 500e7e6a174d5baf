#pragma once

#include <string>

#include "protocol/ddns/ProviderTable.h"
#include "protocol/ddns/Zudozivu.h"

// A client that registers through the exports of the DDNS registration library, for one provider domain.
// The library keeps one process-wide record: every update initialises it again with this client's texts.
class RegistrationLibraryClient : public Zudozivu {
public:
    // Leaves the result as it was: the library finds no public address.
    void externalIpAddress(char*) override {}
    void query(const char* name, char* result) override;
    // Uses product, version, user, password, hostname, ipAddress and the two ports. The results are
    // hostname, a dot and the provider domain, and ipAddress.
    bool update(const char* product, const char* version, const char* user, const char* password,
                const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                bool useMacAccount, char* resultHostname, char* resultIpAddress) override;

    const std::string& providerDomain() const { return _domain; }

    // Raises the DdnsException of a failing library result (a provider's error number above 24 included);
    // 0, 23 and values below 0 pass.
    static void checkResult(int result);

protected:
    RegistrationLibraryClient(int32_t providerId, const ProviderTable& table);

    // Hands the provider domain to the library.
    void setServer() const;

private:
    std::string _domain;
};

class TrevoloClient : public RegistrationLibraryClient {
public:
    explicit TrevoloClient(const ProviderTable& table);
};

// Also sends device login data and checks accounts through the library.
class OlbarinClient : public RegistrationLibraryClient {
public:
    explicit OlbarinClient(const ProviderTable& table);

    void updateLoginInfo(const char* first, const char* second, const char* third) override;
    // False also when the library refuses the provider domain.
    bool isValidUser(const char* user) const override;
};

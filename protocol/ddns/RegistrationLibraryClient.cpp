/*
 * Registers devices through the library's C functions and translates their result numbers into
 * DdnsException codes. An update is four library steps in a fixed order: initialise the record,
 * set the server, register, send. checkResult follows each step, so the first failure stops the
 * rest. The subclasses add only their provider id and, for one of them, login data and account
 * checks.
 */
#include "protocol/ddns/RegistrationLibraryClient.h"

#include "protocol/ddns/DdnsException.h"
#include "zudozivu/Zudozivu.h"

namespace {
// The kind number the library passes on in the registration.
constexpr int REGISTRATION_KIND = 2;
constexpr int UPDATE_NOT_DUE = 23;
constexpr std::size_t HOSTNAME_LENGTH = 64;
constexpr std::size_t IP_ADDRESS_LENGTH = 15;
} // namespace

RegistrationLibraryClient::RegistrationLibraryClient(int32_t providerId, const ProviderTable& table)
    : Zudozivu(providerId), _domain(table.entry(providerId).server.host) {}

// The cases need no break because THROW_DDNS leaves the function. Positive numbers without a case,
// such as 30, become SERVER_FAILURE.
void RegistrationLibraryClient::checkResult(int result) {
    switch (result) {
    case 2:
    case 22:
        THROW_DDNS(DdnsException::AUTHORIZATION_FAILURE);
    case 11:
    case 14:
    case 15:
    case 21:
        THROW_DDNS(DdnsException::WRONG_HOSTNAME);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 24:
        THROW_DDNS(DdnsException::NETWORK_FAILURE);
    // An update that is not yet due counts as success, so update() still fills its results and
    // returns true.
    case UPDATE_NOT_DUE:
        return;
    default:
        // A provider's own error number lies above the library's codes: that is a refusal too.
        if (result > 0) {
            THROW_DDNS(DdnsException::SERVER_FAILURE);
        }
    }
}

// Looks the name up by DNS, without the library.
void RegistrationLibraryClient::query(const char* name, char* result) {
    resolveName(name, result);
}

void RegistrationLibraryClient::setServer() const {
    checkResult(DDNS_SetDDNSServer(_domain.c_str()));
}

bool RegistrationLibraryClient::update(const char* product, const char* version, const char* user,
                                       const char* password, const char* hostname, const char* ipAddress,
                                       uint16_t streamPort, uint16_t httpPort, bool, char* resultHostname,
                                       char* resultIpAddress) {
    checkResult(DDNS_InitDDNSInfo(REGISTRATION_KIND, product, version, 0));
    setServer();
    // The library takes the HTTP port before the stream port, the reverse of this method's own
    // parameters.
    checkResult(DDNS_RegisterDDNSInfo(hostname, user, password, httpPort, streamPort));
    checkResult(DDNS_UpdateDDNSInfo());
    // "cam1" under "provider2.invalid" becomes "cam1.provider2.invalid"; a null host name leaves
    // just the dot and the domain.
    const std::string registered = std::string(hostname != nullptr ? hostname : "") + "." + _domain;
    copyBounded(resultHostname, registered.c_str(), HOSTNAME_LENGTH);
    copyBounded(resultIpAddress, ipAddress, IP_ADDRESS_LENGTH);
    return true;
}

TrevoloClient::TrevoloClient(const ProviderTable& table) : RegistrationLibraryClient(PROVIDER_TREVOLO, table) {}

OlbarinClient::OlbarinClient(const ProviderTable& table) : RegistrationLibraryClient(PROVIDER_OLBARIN, table) {}

void OlbarinClient::updateLoginInfo(const char* first, const char* second, const char* third) {
    setServer();
    // Zero means failure for this function, so its result must not go through checkResult, which
    // lets 0 pass.
    if (DDNS_SetDeviceLoginInfo(first, second, third) == 0) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
}

bool OlbarinClient::isValidUser(const char* user) const {
    try {
        setServer();
    } catch (const DdnsException&) {
        return false;
    }
    return DDNS_IsValidUser(user) != 0;
}

/*
 * Keeps the registration record and checks caller input before it reaches the record or the
 * requests. Initialising fills in the descriptive fields, selects an adapter and starts the
 * monitor; setting the domain and registering supply the rest, and the request object sends the
 * results. Null text is treated as empty throughout. Most methods return a result code, with kDone
 * for success.
 */
#include "Registration.h"

#include "AdapterSelection.h"
#include "IcmpProbe.h"
#include "Md5Hex.h"
#include "ResultCodes.h"
#include "TextRules.h"

#include <cstdio>
#include <ctime>

namespace zudozivu {

namespace {

constexpr int32_t kUpdateInterval = 300;

std::string text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

// Cuts by bytes; shorter text is returned unchanged.
std::string cut(const char* value, std::size_t length) {
    std::string result = text(value);
    if (result.size() > length)
        result.resize(length);
    return result;
}

} // namespace

// The monitor keeps a reference to _window, and the request object is handed the members before
// it, so the declaration order in the class matters here.
Registration::Registration(Services services)
    : _settings(std::move(services.settings)), _log(std::move(services.logFolder)),
      _adapters(std::move(services.adapters)), _requests(_info, _settings, _log, _window, _adapters),
      _monitor(std::move(services.monitor), _window) {}

Registration& Registration::instance() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static Registration registration([] {
        Services services;
        services.settings = LibrarySettings::read(SettingsPathBesideLibrary());
        services.logFolder = LogFile::DefaultFolder();
        services.adapters = [] { return platform::net::listAdapters(); };
        // Copied out so that the probe factory owns its text and does not depend on the local
        // services object.
        const std::string target = services.settings.probeTarget;
        services.monitor.makeProbe = [target] { return std::make_unique<IcmpProbe>(target); };
        services.monitor.makeChangeSource = [] { return std::make_unique<NetlinkChangeSource>(); };
        return services;
    }());
    return registration;
}

int Registration::InitDDNSInfo(int kind, const char* textOne, const char* textTwo, uintptr_t notifyWindow) {
    // One stop event at a time: the monitor of an earlier call ends first.
    _monitor.Stop();
    _info.notifyWindow = notifyWindow;
    _info.kind = kind;
    // Empty text leaves the earlier value in the record.
    if (!text(textOne).empty())
        _info.textOne = cut(textOne, kDescriptiveTextLength);
    if (!text(textTwo).empty())
        _info.textTwo = cut(textTwo, kDescriptiveTextLength);
    const int result = SelectAdapter(_info, _adapters, _log, _window);
    // Monitoring starts only once an adapter has been selected; otherwise it stays stopped after
    // the call above.
    if (result == kDone)
        _info.stopEvent = _monitor.StartMonitor(notifyWindow);
    return result;
}

int Registration::SetDDNSServer(const char* domain) {
    const std::string value = text(domain);
    // A domain that is too long gets the same code as a missing one, and the record keeps its
    // previous domain.
    if (value.empty() || value.size() > kDomainLength)
        return kNoDomain;
    _info.domain = value;
    return kDone;
}

int Registration::RegisterDDNSInfo(const char* hostName, const char* userId, const char* password,
                                   int portOne, int portTwo) {
    const std::string host = text(hostName);
    if (host.empty())
        return kNoHostName;
    if (host.size() > kHostNameLength)
        return kBadHostName;
    _info.hostName = host;
    if (!IsValidHostName(host))
        return kBadHostName;
    const std::string secret = text(password);
    // An empty password with a named user keeps the hash already in the record.
    if (!secret.empty()) {
        if (HasForbiddenPasswordCharacter(secret))
            return kBadPassword;
        _info.passwordHash = Md5Hex(secret.data(), secret.size());
    }
    const std::string user = text(userId);
    if (!user.empty()) {
        if (user.size() > kUserIdLength || !IsSeparableField(user))
            return kBadPassword;
        _info.userId = user;
    } else {
        _info.userId = "anonymous";
        // Without a user ID, the hash of the configured anonymous password replaces one made from
        // the caller's password above.
        _info.passwordHash = Md5Hex(_settings.anonymousPassword.data(), _settings.anonymousPassword.size());
    }
    _info.portOne = portOne;
    _info.portTwo = portTwo;
    return _requests.RegisterHost();
}

int Registration::UpdateDDNSInfo() {
    const auto now = static_cast<int32_t>(std::time(nullptr));
    // Zero means no attempt yet. After an attempt at 1000, a call at 1299 is too soon and one at
    // 1300 goes through. A clock set back before the last attempt does not block the update.
    if (_info.lastUpdateTime != 0 && now >= _info.lastUpdateTime &&
        now - _info.lastUpdateTime < kUpdateInterval)
        return kTooSoon;
    // Taken before anything can fail, so that a failed attempt also waits its turn.
    _info.lastUpdateTime = now;
    return _requests.UpdateHost();
}

int Registration::RemoveDDNSInfo() {
    return _requests.RemoveHost();
}

// The domain, host name and ports stay in the record.
void Registration::ClearDDNSInfo() {
    _info.userId.clear();
    _info.passwordHash.clear();
    _info.kind = 0;
    _info.textOne.clear();
    _info.textTwo.clear();
    // Lets the next update go out without waiting for the interval.
    _info.lastUpdateTime = 0;
    _monitor.Stop();
    _info.notifyWindow = 0;
}

bool Registration::IsValidUser(const char* userId) {
    // Any result other than kDone counts as not valid, and its code goes to stderr because the
    // caller sees only true or false.
    const int result = _requests.CheckUser(text(userId));
    if (result != kDone) {
        std::fprintf(stderr, "--------> DDNS_IsValidUser bRet= %d\n", result);
        std::fflush(stderr);
    }
    return result == kDone;
}

bool Registration::SetDeviceLoginInfo(const char* first, const char* second, const char* third) {
    return _requests.UpdateDeviceInfo(text(first), text(second), text(third)) == kDone;
}

} // namespace zudozivu

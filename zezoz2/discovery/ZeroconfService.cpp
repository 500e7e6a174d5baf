/*
 * Turns one browsed announcement into a connectable site record by two look-ups in a row: the
 * DNS-SD resolve for host, port and TXT pairs, then the host's IPv4 address. Both draw on one
 * budget of rounds and serve the thread's messages in between, so other code, including
 * cancelResolve() and detach(), can run in the middle of resolve(). The reply callback stores what
 * it got in members; the site is written at the very end, so a failed resolve leaves it as it was.
 */
#include "zezoz2/discovery/ZeroconfService.h"

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>

#include "basekit/DebugOutput.h"
#include "platform/ui/Window.h"
#include "zezoz2/discovery/HostAddressResolver.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

namespace {
// The browse notices are held back for as long as a resolve runs.
class NoticeHold {
public:
    explicit NoticeHold(ZeroconfServiceBrowser*& browser) : _browser(browser) {
        if (_browser) {
            _browser->holdNotices();
        }
    }
    ~NoticeHold() {
        if (_browser) {
            _browser->releaseNotices();
        }
    }
    NoticeHold(const NoticeHold&) = delete;
    NoticeHold& operator=(const NoticeHold&) = delete;

private:
    // Refers to the service's own pointer instead of copying it: once detach() has nulled it
    // during the resolve, the destructor leaves the browser alone, which may be gone by then.
    ZeroconfServiceBrowser*& _browser;
};
} // namespace

// The name is cut here for announced and withdrawn services alike, so isSame() still matches
// longer names; a null name becomes empty.
ZeroconfService::ZeroconfService(Zeroconf& zeroconf, uint32_t interfaceIndex, const char* name,
                                 ZeroconfServiceBrowser* browser)
    : _zeroconf(zeroconf), _browser(browser), _interfaceIndex(interfaceIndex),
      _name(std::string(name ? name : "").substr(0, kNameLength)) {}

ZeroconfService::~ZeroconfService() { _zeroconf.release(_resolveReference); }

// The interface counts too: one recorder heard on two interfaces is two services.
bool ZeroconfService::isSame(const ZeroconfService& other) const {
    return _name == other._name && _interfaceIndex == other._interfaceIndex;
}

bool ZeroconfService::isUsable() const {
    return !_resolving && _interfaceIndex != 0 && !_site.getAddress().empty();
}

const std::string* ZeroconfService::txtValue(const std::string& key) const {
    auto found = _txt.find(key);
    return found == _txt.end() ? nullptr : &found->second;
}

int32_t ZeroconfService::countValue(const std::string* value, int32_t missing) {
    if (!value || value->empty() || value->size() > kTxtLength) {
        return missing;
    }
    int32_t count = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') {
            return missing;
        }
        // Clamping at every digit prevents overflow: with the limit 16, "24" goes 2, then 24 cut
        // to 16, and no step exceeds 16 * 10 + 9 = 169.
        count = std::min(count * 10 + (c - '0'), Site::kCameras);
    }
    return count;
}

// Needs a service owned by a shared_ptr, or shared_from_this() throws. The flag turns away a
// second call arriving through the pumped messages. A cancel sent before the start has no effect,
// since the start clears it.
bool ZeroconfService::resolve() {
    if (_resolving) {
        return false;
    }
    // The browser may let go of the service while the wait serves other messages.
    auto keepAlive = shared_from_this();
    _resolving = true;
    _cancelled = false;
    bool resolved = runResolve();
    // Done here for all of runResolve()'s ways out; the null keeps the destructor from releasing
    // the reference again.
    _zeroconf.release(_resolveReference);
    _resolveReference = nullptr;
    _resolving = false;
    return resolved;
}

bool ZeroconfService::runResolve() {
    auto resolveFunction = _zeroconf.resolve();
    auto sockFd = _zeroconf.sockFd();
    auto processResult = _zeroconf.processResult();
    if (!resolveFunction || !sockFd || !processResult) {
        return false;
    }
    DNSServiceErrorType error = resolveFunction(&_resolveReference, 0, _interfaceIndex, _name.c_str(),
                                                Zeroconf::kServiceType, "local.", onResolveReply, this);
    if (error != kDNSServiceErr_NoError) {
        debugPrintln("ERROR: %u", static_cast<uint32_t>(error));
        return false;
    }
    NoticeHold hold(_browser);
    int32_t rounds = kResolveRounds;
    _replied = false;
    // processResult() runs onResolveReply(), which sets _replied; a result that brought no reply
    // goes round again within the same budget.
    while (!_replied) {
        if (!waitReadable(sockFd(_resolveReference), rounds)) {
            debugPrintln("RESOLVING FAILED!");
            return false;
        }
        if (processResult(_resolveReference) != kDNSServiceErr_NoError) {
            break;
        }
    }
    if (!_replied || !_replyUsable) {
        return false;
    }
    // The host look-up gets the rounds left over: a reply read in the 11th of 51 leaves 40, about
    // 4 s.
    if (!resolveHost(_host, rounds)) {
        debugPrintln("RESOLVING FAILED!");
        return false;
    }
    return true;
}

// Waits for the descriptor in rounds of 100 ms, serving the thread's messages between them; false when the
// rounds ran out, the wait failed or the resolve was cancelled.
bool ZeroconfService::waitReadable(int descriptor, int32_t& rounds) {
    while (rounds > 0 && !_cancelled) {
        --rounds;
        pollfd entry{descriptor, POLLIN, 0};
        int ready = ::poll(&entry, 1, kRoundMilliseconds);
        if (ready > 0) {
            return true;
        }
        // An interrupted poll costs its round and the wait goes on.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        platform::ui::pumpMessages();
    }
    return false;
}

bool ZeroconfService::resolveHost(const std::string& host, int32_t& rounds) {
    std::string address = HostAddressResolver::numericAddress(host);
    if (address.empty()) {
        HostAddressResolver resolver(host, _interfaceIndex);
        while (!resolver.isFinished() && rounds > 0 && !_cancelled) {
            --rounds;
            if (!resolver.step(kRoundMilliseconds)) {
                platform::ui::pumpMessages();
            }
        }
        address = resolver.address();
    }
    // A cancel can arrive with the messages pumped in the last round, so it is checked once more
    // before the site is touched.
    if (address.empty() || _cancelled) {
        return false;
    }
    _site.setName(_name);
    _site.setAddress(address);
    _site.setLivePort(_port);
    // These sums stay within 16 bits because onResolveReply() refuses live ports above 65533, and
    // 65533 + 2 = 65535.
    _site.setPlaybackPort(_port + 1);
    _site.setSetupPort(_port + 2);
    _site.setCredentials("", false, "");
    // Without a readable count the site gets the maximum.
    _site.setCameraCount(countValue(txtValue("v"), Site::kCameras));
    _site.setAudioCount(countValue(txtValue("a"), Site::kCameras));
    return true;
}

void DNSSD_API ZeroconfService::onResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                               const char* fullName, const char* host, uint16_t port,
                                               uint16_t txtLength, const unsigned char* txtRecord, void* context) {
    auto* self = static_cast<ZeroconfService*>(context);
    // Set for errors too: a failed reply also ends the wait, and _replyUsable tells the two apart.
    self->_replied = true;
    self->_replyUsable = false;
    if (error != kDNSServiceErr_NoError) {
        debugPrintln("DNS SERVICE ERROR: %d", static_cast<int>(error));
        return;
    }
    uint16_t hostPort = ntohs(port);
    debugPrintln("RESOLVED: %s, %s, %u", fullName ? fullName : "", host ? host : "", hostPort);
    self->parseTxt(txtRecord, txtLength);
    // The playback and setup ports follow the live port.
    if (hostPort == 0 || hostPort > 65533 || !host) {
        debugPrintln("UNUSABLE PORT: %u", hostPort);
        return;
    }
    self->_host = host;
    self->_port = hostPort;
    self->_replyUsable = true;
}

void ZeroconfService::parseTxt(const unsigned char* record, uint16_t length) {
    _txt.clear();
    auto count = _zeroconf.txtCount();
    auto item = _zeroconf.txtItem();
    if (!count || !item || !record) {
        return;
    }
    uint16_t items = count(length, record);
    for (uint16_t index = 0; index < items; ++index) {
        char key[kTxtLength + 1] = {};
        uint8_t valueLength = 0;
        const void* value = nullptr;
        // The buffer has room for 15 characters and the terminator; a longer key makes the call
        // fail and its pair is skipped.
        if (item(length, record, index, sizeof key, key, &valueLength, &value) != kDNSServiceErr_NoError) {
            debugPrintln("TXT ITEM %u SKIPPED", index);
            continue;
        }
        if (valueLength > kTxtLength) {
            debugPrintln("TXT VALUE OF %s SKIPPED", key);
            continue;
        }
        // The value is not null-terminated, hence the explicit length. A key without a value is
        // stored as empty, which countValue() treats as missing.
        std::string text = value ? std::string(static_cast<const char*>(value), valueLength) : std::string();
        debugPrintln("KEY = %s, VALUE = %s", key, text.c_str());
        _txt[key] = text;
    }
}

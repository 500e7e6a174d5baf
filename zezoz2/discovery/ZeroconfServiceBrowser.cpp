/*
 * Keeps the list of services announced for one service type, driven by window messages. After
 * start(), selectSocket() has the daemon socket's readiness posted; the message leads to
 * onSocketNotice(), whose processing runs onBrowseReply(). Replies gather in _added and _removed
 * until one comes without the more-coming flag, and finishBatch() then tells the listeners and
 * updates _found. A hold count raised by running resolves postpones the reading.
 */
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

#include <algorithm>

#include "basekit/DebugOutput.h"
#include "platform/ui/SocketNotice.h"
#include "zezoz2/discovery/IZeroconfServiceBrowserListener.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"

ZeroconfServiceBrowser::ZeroconfServiceBrowser(Zeroconf& zeroconf) : _zeroconf(zeroconf) {}

ZeroconfServiceBrowser::~ZeroconfServiceBrowser() { stop(); }

bool ZeroconfServiceBrowser::start() {
    stop();
    auto browse = _zeroconf.browse();
    if (!browse) {
        return false;
    }
    DNSServiceErrorType error =
        browse(&_browseReference, 0, 0, Zeroconf::kServiceType, nullptr, onBrowseReply, this);
    if (error != kDNSServiceErr_NoError) {
        debugPrintln("DNS SERVICE ERROR: %d", static_cast<int>(error));
        _browseReference = nullptr;
        return false;
    }
    return true;
}

void ZeroconfServiceBrowser::stop() {
    // The notice goes before the release, which closes the socket it watches.
    _notice.reset();
    _zeroconf.release(_browseReference);
    _browseReference = nullptr;
    for (auto* list : {&_found, &_added, &_removed}) {
        for (auto& service : *list) {
            // Detached services no longer call releaseNotices(), so the hold count is reset below
            // instead; a running resolve keeps its service alive and fails at its next round.
            service->detach();
            service->cancelResolve();
        }
        list->clear();
    }
    _holds = 0;
}

bool ZeroconfServiceBrowser::selectSocket(platform::ui::HWND window, uint32_t message) {
    auto sockFd = _zeroconf.sockFd();
    int descriptor = (sockFd && _browseReference) ? sockFd(_browseReference) : -1;
    if (descriptor < 0) {
        stop();
        return false;
    }
    _notice = std::make_unique<platform::ui::SocketNotice>(descriptor, window, message,
                                                           platform::ui::FD_READ | platform::ui::FD_CLOSE);
    // Selecting can happen from a message pumped by a resolve; holdNotices() did not reach this
    // new notice, so it starts held.
    if (_holds > 0) {
        _notice->hold();
    }
    return true;
}

void ZeroconfServiceBrowser::onSocketNotice() {
    if (!_browseReference) {
        return;
    }
    // A notice posted before a resolve began: what it announced is read once the resolve ended.
    if (_holds > 0) {
        if (_notice) {
            _notice->rearm();
        }
        return;
    }
    if (auto processResult = _zeroconf.processResult()) {
        DNSServiceErrorType error = processResult(_browseReference);
        if (error != kDNSServiceErr_NoError) {
            debugPrintln("DNS SERVICE ERROR: %d", static_cast<int>(error));
        }
    }
    if (_notice) {
        _notice->rearm();
    }
}

void ZeroconfServiceBrowser::holdNotices() {
    // Counted because resolves can nest: a message pumped by one may start another, giving 1, 2,
    // 1, 0, and replies are read again only at 0.
    ++_holds;
    if (_notice) {
        _notice->hold();
    }
}

void ZeroconfServiceBrowser::releaseNotices() {
    if (_holds == 0) {
        return;
    }
    --_holds;
    if (_notice) {
        _notice->release();
    }
}

// The pointers are borrowed: the browser drops a service on its withdrawal or in stop().
std::vector<ZeroconfService*> ZeroconfServiceBrowser::foundServices() const { return pointers(_found); }

std::vector<ZeroconfService*>
ZeroconfServiceBrowser::pointers(const std::vector<std::shared_ptr<ZeroconfService>>& list) {
    std::vector<ZeroconfService*> result;
    result.reserve(list.size());
    for (const auto& service : list) {
        result.push_back(service.get());
    }
    return result;
}

void DNSSD_API ZeroconfServiceBrowser::onBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                     DNSServiceErrorType error, const char* name, const char*,
                                                     const char*, void* context) {
    auto* self = static_cast<ZeroconfServiceBrowser*>(context);
    if (error != kDNSServiceErr_NoError) {
        debugPrintln("DNS SERVICE ERROR: %d", static_cast<int>(error));
        return;
    }
    // A withdrawal gets a fresh object too, so the pointer listeners receive in servicesRemoved()
    // is not the one they were given on adding; match with isSame().
    auto service = std::make_shared<ZeroconfService>(self->_zeroconf, interfaceIndex, name, self);
    ((flags & kDNSServiceFlagsAdd) ? self->_added : self->_removed).push_back(std::move(service));
    if ((flags & kDNSServiceFlagsMoreComing) == 0) {
        self->finishBatch();
    }
}

void ZeroconfServiceBrowser::finishBatch() {
    // A listener may remove itself while it is told.
    std::vector<IZeroconfServiceBrowserListener*> listeners(_listeners.begin(), _listeners.end());
    std::vector<ZeroconfService*> removed = pointers(_removed);
    std::vector<ZeroconfService*> added = pointers(_added);
    // Listeners are told before _found changes: foundServices() called from here lacks the newly
    // added services and still has the removed ones.
    for (auto* listener : listeners) {
        if (_listeners.count(listener) == 0) {
            continue;
        }
        if (!removed.empty()) {
            listener->servicesRemoved(removed);
        }
        if (!added.empty()) {
            listener->servicesAdded(added);
        }
    }
    for (auto& service : _added) {
        _found.push_back(std::move(service));
    }
    _added.clear();
    // Additions are already appended, and the first match is erased: if a known recorder goes and
    // returns in one batch, the old entry leaves and the new one stays.
    for (auto& gone : _removed) {
        auto same = std::find_if(_found.begin(), _found.end(),
                                 [&](const std::shared_ptr<ZeroconfService>& found) { return found->isSame(*gone); });
        if (same != _found.end()) {
            (*same)->detach();
            (*same)->cancelResolve();
            _found.erase(same);
        }
    }
    _removed.clear();
}

/*
 * Answers DNS service discovery calls from a script in memory, without a network. Tests queue
 * browse events and set resolve answers through the C controls, and the program receives them as
 * it would from the real library: its socket becomes readable, it calls DNSServiceProcessResult,
 * and that runs the callback. One byte on the socket stands for one reply to process, so queueing
 * and signalling have to stay in step. References are tracked from their creation until they are
 * released, which lets a test find those left open.
 */
#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <dns_sd.h>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// The body of the library's opaque reference. The program polls sockets[0]; the fake writes to
// sockets[1] to make it readable.
struct _DNSServiceRef_t {
    int sockets[2] = {-1, -1};
    bool browse = false;
    std::string name;
    DNSServiceBrowseReply browseReply = nullptr;
    DNSServiceResolveReply resolveReply = nullptr;
    void* context = nullptr;
    // Set once a resolve has been signalled, so that it is not signalled a second time.
    bool answered = false;
};

namespace {
struct BrowseEvent {
    uint32_t flags;
    uint32_t interfaceIndex;
    std::string name;
    int32_t error;
};

struct Answer {
    std::string host;
    uint16_t port;
    std::vector<uint8_t> txt;
    int32_t error;
};

// Events are delivered in the order queued, while answers are looked up by service name. The
// browse pointer refers to the latest browse and does not own it.
struct Script {
    DNSServiceRef browse = nullptr;
    std::deque<BrowseEvent> events;
    std::map<std::string, Answer> answers;
    std::set<DNSServiceRef> references;
    int32_t resolveCalls = 0;
    uint32_t lastInterface = 0;
};

Script& script() {
    static Script instance;
    return instance;
}

// Adds one byte, which one DNSServiceProcessResult call takes off again.
void signal(DNSServiceRef reference) {
    char byte = 1;
    (void)!::write(reference->sockets[1], &byte, 1);
}

DNSServiceRef makeReference() {
    auto* reference = new _DNSServiceRef_t;
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, reference->sockets);
    script().references.insert(reference);
    return reference;
}

// The items of a TXT record, each as its bytes.
std::vector<std::string> txtItems(uint16_t length, const void* record) {
    std::vector<std::string> items;
    const auto* bytes = static_cast<const uint8_t*>(record);
    size_t at = 0;
    while (bytes && at < length) {
        size_t size = bytes[at];
        // An item that would run past the record ends the walk and the items before it are kept:
        // the five bytes 2, 'a', 'b', 9, 'c' give just "ab".
        if (at + 1 + size > length) {
            break;
        }
        items.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), size);
        at += 1 + size;
    }
    return items;
}
} // namespace

// The script's controls; the tests reach them through the library they loaded (FakeDnsSd.h).
extern "C" {
// Open references stay registered, since the program still holds them and has to release them
// itself.
void fakeDnsSdReset() {
    Script& s = script();
    s.events.clear();
    s.answers.clear();
    s.resolveCalls = 0;
    s.lastInterface = 0;
}

void fakeDnsSdBrowseReply(uint32_t flags, uint32_t interfaceIndex, const char* name, int32_t error) {
    Script& s = script();
    s.events.push_back({flags, interfaceIndex, name, error});
    // Without a browse the event just waits in the queue; DNSServiceBrowse signals it later.
    if (s.browse) {
        signal(s.browse);
    }
}

void fakeDnsSdSetAnswer(const char* name, const char* host, uint16_t port, const uint8_t* txt, uint16_t txtLength,
                        int32_t error) {
    // Replaces an earlier answer for the name. It signals nothing: waiting resolves get it when
    // fakeDnsSdAnswerResolves runs.
    script().answers[name] = {host, port, std::vector<uint8_t>(txt, txt + txtLength), error};
}

void fakeDnsSdAnswerResolves() {
    for (DNSServiceRef reference : script().references) {
        // Picks the resolves not yet signalled whose name has an answer by now; the others go on
        // waiting.
        if (!reference->browse && !reference->answered && script().answers.count(reference->name)) {
            reference->answered = true;
            signal(reference);
        }
    }
}

int32_t fakeDnsSdResolveCalls() { return script().resolveCalls; }
int32_t fakeDnsSdOpenReferences() { return static_cast<int32_t>(script().references.size()); }
uint32_t fakeDnsSdLastResolveInterface() { return script().lastInterface; }

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* reference, DNSServiceFlags, uint32_t, const char*, const char*,
                                     DNSServiceBrowseReply reply, void* context) {
    *reference = makeReference();
    (*reference)->browse = true;
    (*reference)->browseReply = reply;
    (*reference)->context = context;
    script().browse = *reference;
    // One byte for each event queued before the browse: three events allow three calls of
    // DNSServiceProcessResult.
    for (size_t i = 0; i < script().events.size(); ++i) {
        signal(*reference);
    }
    return kDNSServiceErr_NoError;
}

DNSServiceErrorType DNSServiceResolve(DNSServiceRef* reference, DNSServiceFlags, uint32_t interfaceIndex,
                                      const char* name, const char*, const char*, DNSServiceResolveReply reply,
                                      void* context) {
    ++script().resolveCalls;
    script().lastInterface = interfaceIndex;
    *reference = makeReference();
    (*reference)->name = name;
    (*reference)->resolveReply = reply;
    (*reference)->context = context;
    // Signals the new resolve at once if its name already has an answer, and with it any older one
    // that has been waiting.
    fakeDnsSdAnswerResolves();
    return kDNSServiceErr_NoError;
}

int DNSServiceRefSockFD(DNSServiceRef reference) { return reference ? reference->sockets[0] : -1; }

DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef reference) {
    char byte = 0;
    // Blocks until a byte is there, so the caller should poll the socket first.
    if (::read(reference->sockets[0], &byte, 1) != 1) {
        return kDNSServiceErr_Unknown;
    }
    Script& s = script();
    if (reference->browse) {
        // A byte can outlast its event when the script was reset in between; then no callback
        // runs.
        if (s.events.empty()) {
            return kDNSServiceErr_NoError;
        }
        // Copied and removed before the callback, so the name passed on stays valid even if the
        // callback changes the queue.
        BrowseEvent event = s.events.front();
        s.events.pop_front();
        reference->browseReply(reference, event.flags, event.interfaceIndex, event.error, event.name.c_str(),
                               "_dizuvi-dvr._tcp.", "local.", reference->context);
        return kDNSServiceErr_NoError;
    }
    // Looked up at delivery, so an answer replaced after the signal is the one delivered.
    const Answer& answer = s.answers.at(reference->name);
    std::string fullName = reference->name + "._dizuvi-dvr._tcp.local.";
    // The reference is not touched after its callback, so the callback may release it. The port
    // goes out in network byte order, as the interface defines it.
    reference->resolveReply(reference, 0, s.lastInterface, answer.error, fullName.c_str(), answer.host.c_str(),
                            htons(answer.port), static_cast<uint16_t>(answer.txt.size()), answer.txt.data(),
                            reference->context);
    return kDNSServiceErr_NoError;
}

void DNSServiceRefDeallocate(DNSServiceRef reference) {
    Script& s = script();
    s.references.erase(reference);
    // Without this, a later browse event would be signalled on a deleted reference.
    if (s.browse == reference) {
        s.browse = nullptr;
    }
    ::close(reference->sockets[0]);
    ::close(reference->sockets[1]);
    delete reference;
}

uint16_t TXTRecordGetCount(uint16_t length, const void* record) {
    return static_cast<uint16_t>(txtItems(length, record).size());
}

DNSServiceErrorType TXTRecordGetItemAtIndex(uint16_t length, const void* record, uint16_t index,
                                            uint16_t keyBufferLength, char* key, uint8_t* valueLength,
                                            const void** value) {
    std::vector<std::string> items = txtItems(length, record);
    if (index >= items.size()) {
        return kDNSServiceErr_Invalid;
    }
    // The value points into the record itself.
    const auto* bytes = static_cast<const uint8_t*>(record);
    // Steps over the earlier items by their length bytes. For the items "ab" and "c=d", index 1
    // starts at offset 3 and its value "d" lies at 3 + 1 + 1 + 1 = 6.
    size_t at = 0;
    for (uint16_t i = 0; i < index; ++i) {
        at += 1 + bytes[at];
    }
    const std::string& item = items[index];
    size_t equals = item.find('=');
    std::string name = item.substr(0, equals);
    // The key needs room for its closing zero: "path" takes a buffer of 5.
    if (name.size() + 1 > keyBufferLength) {
        return kDNSServiceErr_NoMemory;
    }
    std::memcpy(key, name.c_str(), name.size() + 1);
    // An item without '=' has a null value, while "a=" has a value of length 0 that is not null.
    if (equals == std::string::npos) {
        *value = nullptr;
        *valueLength = 0;
    } else {
        *value = bytes + at + 1 + equals + 1;
        *valueLength = static_cast<uint8_t>(item.size() - equals - 1);
    }
    return kDNSServiceErr_NoError;
}
}

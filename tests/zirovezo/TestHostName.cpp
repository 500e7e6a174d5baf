/*
 * Puts its own getaddrinfo in front of the system's and steers lookups of registered names.
 * TestHostName objects add and remove entries in a process-wide map, and the lookup function
 * consults it from whichever thread calls; one mutex guards both sides.
 */
#include "TestHostName.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <netdb.h>

#include "platform/sys/TickClock.h"

namespace {
struct Name {
    bool resolving = true;
    std::vector<uint32_t> failed;
};

struct Names {
    std::mutex mutex;
    std::map<std::string, Name> names;
};

// Built on first use, so a lookup during static initialisation finds it ready.
Names& names() {
    static Names all;
    return all;
}

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

Lookup systemLookup() {
    // RTLD_NEXT skips the definition below; a plain call would recurse into it.
    static const auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return lookup;
}
} // namespace

TestHostName::TestHostName(std::string name) : _name(std::move(name)) {
    std::lock_guard<std::mutex> guard(names().mutex);
    // Registering a name again replaces its entry and clears the recorded failures.
    names().names[_name] = Name{};
}

TestHostName::~TestHostName() {
    std::lock_guard<std::mutex> guard(names().mutex);
    names().names.erase(_name);
}

void TestHostName::setResolving(bool resolving) {
    std::lock_guard<std::mutex> guard(names().mutex);
    names().names[_name].resolving = resolving;
}

std::vector<uint32_t> TestHostName::failedLookups() const {
    std::lock_guard<std::mutex> guard(names().mutex);
    return names().names[_name].failed;
}

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** found) {
    // A null node is legal for getaddrinfo but cannot become a map key.
    if (node != nullptr) {
        std::unique_lock<std::mutex> guard(names().mutex);
        const auto name = names().names.find(node);
        if (name != names().names.end()) {
            if (!name->second.resolving) {
                name->second.failed.push_back(platform::sys::getTickCount());
                return EAI_NONAME;
            }
            // Released first, so that a slow system lookup does not block other threads.
            guard.unlock();
            return systemLookup()("127.0.0.1", service, hints, found);
        }
    }
    return systemLookup()(node, service, hints, found);
}

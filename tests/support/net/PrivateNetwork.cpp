/*
 * Moves the calling thread into a new network namespace, sets it up with the ip tool and moves the
 * thread back on destruction. Construction and destruction must happen on the same thread, because
 * unshare and setns act on the calling thread alone.
 */
#include "support/net/PrivateNetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrivateNetwork::PrivateNetwork() {
    // Opened before unshare, since afterwards this path names the new namespace.
    _previous = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (_previous < 0 || unshare(CLONE_NEWNET) != 0)
        return;
    // A new namespace starts with its loopback down.
    _available = ip({"link", "set", "lo", "up"});
}

PrivateNetwork::~PrivateNetwork() {
    if (_previous >= 0) {
        setns(_previous, CLONE_NEWNET);
        close(_previous);
    }
}

bool PrivateNetwork::ip(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{"ip"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child starts in the namespace of this thread.
    pid_t child = 0;
    if (posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrivateNetwork::addEthernetAdapter(const std::string& name, const std::string& mac,
                                        const std::string& address) const {
    // The steps run in order and stop at the first failure; an adapter already added then stays in
    // the namespace.
    if (!ip({"link", "add", name, "address", mac, "type", "bridge"}) || !ip({"link", "set", name, "up"}))
        return false;
    return address.empty() || ip({"addr", "add", address, "dev", name});
}

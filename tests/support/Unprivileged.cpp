/*
 * Runs an action directly, or as root in a forked child, whose memory changes the caller does not
 * see.
 */
#include "support/Unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

int runUnprivileged(const std::function<int()>& action) {
    if (::geteuid() != 0) {
        return action();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(255);
        }
        ::_exit(action() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/*
 * Forks the writer, takes a byte on a pipe as its ready signal, then kills the child after the
 * pause. The child is waited for whether or not it got ready, so it does not linger as a zombie.
 */
#include "support/KilledWriter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

std::string killWriterAfterReady(const std::function<void(const std::function<void()>& ready)>& writer,
                                 uint32_t pauseMicroseconds) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return "no child";
    }
    if (child == 0) {
        ::close(ready[0]);
        bool told = false;
        try {
            writer([&] {
                if (!told) {
                    told = ::write(ready[1], "x", 1) == 1;
                }
            });
        } catch (...) {
        }
        ::_exit(2);
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that ends early gives end of file here instead
    // of blocking the read forever.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
        ::usleep(pauseMicroseconds);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return "the writer was not waited for";
    }
    if (!started) {
        return "the writer ended before it wrote";
    }
    return WIFSIGNALED(status) ? "" : "the writer ended by itself: " + std::to_string(WEXITSTATUS(status));
}

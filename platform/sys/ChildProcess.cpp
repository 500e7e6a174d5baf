/*
 * Keeps a started program under control through its process id and, where the kernel offers one, a
 * descriptor that turns readable when it ends. The program's id stays reserved until it is reaped,
 * so signals are sent only before that. The reaped flag records this point, and the destructor
 * ends a program that is still running.
 */
#include "platform/sys/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/Spawn.h"

namespace platform::sys {
namespace {
constexpr int kEndGraceMilliseconds = 2000;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& path, const std::vector<std::string>& arguments,
                                                  const std::string& workingFolder,
                                                  const std::optional<PipedSecret>& secret) {
    const pid_t id = spawn(path, arguments, workingFolder, secret);
    if (id == 0) {
        return nullptr;
    }
    // The child is not reaped before this, so its id names it.
    const int endDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, id, 0));
    return std::unique_ptr<ChildProcess>(new ChildProcess(id, endDescriptor));
}

ChildProcess::ChildProcess(pid_t id, int endDescriptor) : _id(id), _endDescriptor(endDescriptor) {}

ChildProcess::~ChildProcess() {
    end();
    if (_endDescriptor >= 0) {
        ::close(_endDescriptor);
    }
}

bool ChildProcess::waitForEnd(int milliseconds) {
    if (_endDescriptor < 0) {
        // Without a descriptor only a blocking wait tells the end; a look now is all a zero wait gets.
        int status = 0;
        if (milliseconds == 0) {
            // This look already reaps the program, so the flag must be set here: the id may be
            // reused from now on.
            if (::waitpid(_id, &status, WNOHANG) == _id) {
                _reaped = true;
            }
            return _reaped;
        }
        return false;
    }
    pollfd ready{_endDescriptor, POLLIN, 0};
    int result = 0;
    while ((result = ::poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return result > 0;
}

void ChildProcess::reap() {
    int status = 0;
    while (!_reaped) {
        // An error other than an interruption, such as ECHILD, means there is nothing left to wait
        // for. It counts as reaped, or the loop would not end.
        if (::waitpid(_id, &status, 0) == _id || errno != EINTR) {
            _reaped = true;
        }
    }
}

bool ChildProcess::hasEnded() {
    if (!_reaped && waitForEnd(0)) {
        reap();
    }
    return _reaped;
}

void ChildProcess::end() {
    // A reaped id may belong to another process by now and must not be signalled.
    if (_reaped) {
        return;
    }
    ::kill(_id, SIGTERM);
    if (!waitForEnd(kEndGraceMilliseconds)) {
        ::kill(_id, SIGKILL);
    }
    reap();
}

} // namespace platform::sys

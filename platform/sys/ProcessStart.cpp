/*
 * Maps Windows program names to Linux ones and starts programs, either leaving them to run or
 * waiting for their exit status. Both ways use the same spawn call, whose 0 means failure, and
 * both collect the ended child so that no zombie remains.
 */
#include "platform/sys/ProcessStart.h"

#include "platform/sys/Spawn.h"

#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

namespace platform::sys {
namespace {
// Only the text is lowered, so the ending must be passed in lower case.
bool endsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

// Expects a bare file name, as "lib" goes before the whole text: "View.OCX" becomes "libView.so"
// and "Setup.EXE" becomes "Setup".
std::string linuxFileName(const std::string& windowsName) {
    if (endsWithNoCase(windowsName, ".exe")) {
        return windowsName.substr(0, windowsName.size() - 4);
    }
    if (endsWithNoCase(windowsName, ".dll") || endsWithNoCase(windowsName, ".ocx")) {
        return "lib" + windowsName.substr(0, windowsName.size() - 4) + ".so";
    }
    return windowsName;
}


bool startProcess(const std::string& path, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, const std::optional<PipedSecret>& secret) {
    const pid_t child = spawn(path, arguments, workingFolder, secret);
    if (child == 0) {
        return false;
    }
    // A detached thread waits for this one child, so the caller returns at once and other
    // children's statuses are left alone.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const std::string& workingFolder, const std::optional<PipedSecret>& secret) {
    const pid_t child = spawn(path, arguments, workingFolder, secret);
    if (child == 0) {
        return std::nullopt;
    }
    int status = 0;
    // A signal handled by this process can interrupt the wait, which is then repeated; another
    // failure answers none, although the child was started.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Without extra wait flags a child that did not exit was ended by a signal: signal 15 gives
    // 143.
    return 128 + WTERMSIG(status);
}

} // namespace platform::sys

#include "platform/sys/ProcessStart.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::sys {
namespace {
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

std::string linuxFileName(const std::string& windowsName) {
    if (endsWithNoCase(windowsName, ".exe")) {
        return windowsName.substr(0, windowsName.size() - 4);
    }
    if (endsWithNoCase(windowsName, ".dll") || endsWithNoCase(windowsName, ".ocx")) {
        return "lib" + windowsName.substr(0, windowsName.size() - 4) + ".so";
    }
    return windowsName;
}

namespace {
// The child's id, or 0 when it could not be started.
pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, const std::string& workingFolder) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(path);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    pid_t child = 0;
    const int result = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? child : 0;
}
} // namespace

bool startProcess(const std::string& path, const std::vector<std::string>& arguments,
                  const std::string& workingFolder) {
    const pid_t child = spawn(path, arguments, workingFolder);
    if (child == 0) {
        return false;
    }
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) {
    const pid_t child = spawn(path, arguments, workingFolder);
    if (child == 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

} // namespace platform::sys

#include "platform/sys/Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::sys {
namespace {
// The descriptor number a piped secret has in the child.
constexpr int kSecretDescriptor = 3;
// The most a pipe takes before a write would wait for its reader.
constexpr size_t kMaxSecretBytes = 65536;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return _fd; }
    int release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (_fd >= 0) {
            ::close(_fd);
        }
        _fd = fd;
    }

private:
    int _fd;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&_actions); }
    posix_spawn_file_actions_t* get() { return &_actions; }

private:
    posix_spawn_file_actions_t _actions;
};

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A pipe already holding the secret, closed for writing: its read end, which only the child gets (as
// kSecretDescriptor), since both ends are closed on exec elsewhere. -1 when the pipe cannot be made or
// does not take the whole secret.
int secretPipe(const std::string& secret) {
    if (secret.size() > kMaxSecretBytes) {
        return -1;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    Descriptor reading(ends[0]);
    Descriptor writing(ends[1]);
    // A pipe smaller than the secret refuses the rest rather than waiting for a reader.
    if (::fcntl(writing.get(), F_SETFL, O_NONBLOCK) != 0 || !writeAll(writing.get(), secret)) {
        return -1;
    }
    if (reading.get() == kSecretDescriptor) {
        // dup2 onto itself would leave close-on-exec set.
        reading.reset(::fcntl(reading.get(), F_DUPFD_CLOEXEC, kSecretDescriptor + 1));
    }
    return reading.release();
}

} // namespace

pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, const std::string& workingFolder,
            const std::optional<PipedSecret>& secret) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 2);
    texts.push_back(path);
    texts.insert(texts.end(), arguments.begin(), arguments.end());

    SpawnActions actions;
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    }
    Descriptor secretEnd;
    if (secret) {
        secretEnd.reset(secretPipe(secret->secret));
        if (secretEnd.get() < 0) {
            return 0;
        }
        posix_spawn_file_actions_adddup2(actions.get(), secretEnd.get(), kSecretDescriptor);
        texts.push_back(secret->argumentPrefix + std::to_string(kSecretDescriptor));
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    const int result = posix_spawn(&child, path.c_str(), actions.get(), nullptr, argv.data(), environ);
    return result == 0 ? child : 0;
}

} // namespace platform::sys

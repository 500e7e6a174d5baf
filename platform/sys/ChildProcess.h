#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/ProcessStart.h"

namespace platform::sys {

// A started program kept by its starter until it ends or is ended; it is reaped in both cases.
class ChildProcess {
public:
    // Starts as startProcess does; none when it could not be started.
    static std::unique_ptr<ChildProcess> start(const std::string& path, const std::vector<std::string>& arguments,
                                               const std::string& workingFolder,
                                               const std::optional<PipedSecret>& secret = std::nullopt);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Ends the program.
    ~ChildProcess();

    pid_t id() const { return _id; }
    // True once the program has ended.
    bool hasEnded();
    // Asks the program to end (SIGTERM), kills it when it has not ended within two seconds, and reaps it.
    void end();

private:
    ChildProcess(pid_t id, int endDescriptor);
    bool waitForEnd(int milliseconds);
    void reap();

    pid_t _id;
    // Readable once the program has ended; -1 where the kernel gives none.
    int _endDescriptor;
    bool _reaped = false;
};

} // namespace platform::sys

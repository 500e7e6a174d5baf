#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Oem;
namespace platform::sys {
class ChildProcess;
}

// The program opened on the second monitor after a login (system/SecondaryMonitor: 1 a live copy of the
// main program, 2 a playback copy, 3 the notification program), kept until the main window ends it.
class SecondaryMonitorPrograms {
public:
    // The program file (its name in the system's texts) and its switches.
    struct CommandLine {
        std::wstring program;
        std::vector<std::string> arguments;
        // A copy of the main program logs in with the password, handed over on a pipe ("/passwdfd:N").
        bool takesPassword = false;
    };

    // The command line of a setting in the edition (by its code) for the user; none for a setting that
    // starts nothing.
    static std::optional<CommandLine> commandLine(int32_t setting, const Oem& edition, int32_t editionCode,
                                                  const std::string& user);

    SecondaryMonitorPrograms();
    SecondaryMonitorPrograms(const SecondaryMonitorPrograms&) = delete;
    SecondaryMonitorPrograms& operator=(const SecondaryMonitorPrograms&) = delete;
    // Ends every kept program.
    ~SecondaryMonitorPrograms();

    // Starts the setting's program from the program folder and keeps it; a program that cannot be started
    // leaves a debug line.
    void start(int32_t setting, const std::string& user, const std::string& password);
    // Ends every kept program (SIGTERM) and reaps it.
    void endAll();
    size_t size() const { return _children.size(); }
    // The process id of the kept program at the index.
    int32_t processId(size_t index) const;

private:
    std::vector<std::unique_ptr<platform::sys::ChildProcess>> _children;
};

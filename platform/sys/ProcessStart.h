#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::sys {

// A secret handed to a started program on an inherited pipe: the program gets one more argument, the prefix
// followed by the descriptor's number ("/passwdfd:3"), and reads the secret from it to the end. No other
// program started meanwhile inherits the pipe.
struct PipedSecret {
    std::string argumentPrefix;
    std::string secret;
};

// The Linux file name of a program or library the system names by its Windows file name: "x.exe" is "x",
// "x.dll" and "x.ocx" are "libx.so"; other names stand as they are. The one place where these names are mapped.
std::string linuxFileName(const std::string& windowsName);

// Starts the file at its full path with the arguments, each one argv element after the program's own
// path, in the working folder. No shell and no search of PATH are involved. The child is reaped when it
// ends, never waited for. False when it could not be started.
bool startProcess(const std::string& path, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, const std::optional<PipedSecret>& secret = std::nullopt);
// Starts the file as startProcess does and waits for it to end: its exit status (128 plus the signal
// for a child ended by a signal), or none when it could not be started.
std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const std::string& workingFolder,
                              const std::optional<PipedSecret>& secret = std::nullopt);

} // namespace platform::sys

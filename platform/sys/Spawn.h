#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sys/ProcessStart.h"

namespace platform::sys {

// Starts the file at its full path with argv elements and the piped secret, in the working folder: the
// child's id, which the caller reaps, or 0 when it could not be started.
pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, const std::string& workingFolder,
            const std::optional<PipedSecret>& secret);

} // namespace platform::sys

/*
 * Checks that a ProgID leads through its CLSID to the given library file, and if not runs a
 * registration tool and checks once more.
 */
#include "platform/com/ControlRegistration.h"

#include <filesystem>

#include "platform/com/ClassRegistry.h"
#include "platform/sys/ProcessStart.h"

namespace platform::com {
namespace {
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Comparing resolved paths makes /a/./x.so and /a/x.so the same file.
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error) && !error;
}
} // namespace

bool isControlRegistered(const std::string& progId, const std::string& library) {
    const ClassRegistry registry;
    const std::optional<CLSID> clsid = registry.clsidFromProgId(progId);
    if (!clsid) {
        return false;
    }
    const std::optional<std::string> registered = registry.library(*clsid);
    return registered && sameFile(*registered, library);
}

bool registerControl(const std::string& progId, const std::string& library, const std::string& tool,
                     const std::string& folder) {
    if (isControlRegistered(progId, library)) {
        return true;
    }
    const std::optional<int> result = platform::sys::runProcess(tool, {"/s", library}, folder);
    // An exit code of 0 is not enough, the registry must agree; an empty result compares unequal
    // to 0 and so fails too.
    return result == 0 && isControlRegistered(progId, library);
}

} // namespace platform::com

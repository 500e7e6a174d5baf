#pragma once

#include <string>

namespace platform::com {

// Whether the ProgID names the library (the same file, however its path is written) in the user's class
// registry.
bool isControlRegistered(const std::string& progId, const std::string& library);
// Makes sure the ProgID names the library: when it does not yet, runs the registration tool with "/s" and
// the library in the folder and checks again. False when the control is still not registered.
bool registerControl(const std::string& progId, const std::string& library, const std::string& tool,
                     const std::string& folder);

} // namespace platform::com

#pragma once

#include <cstddef>
#include <string>

namespace platform::sys {

// The secret an inherited descriptor carries ("/passwdfd:N"): the number must be plain decimal digits of a
// descriptor; its bytes are read to the end, at most maxBytes of them, and the descriptor is closed.
// False with the reason for a number that is none, a descriptor that cannot be read or a longer secret.
bool readDescriptorSecret(const std::string& number, size_t maxBytes, std::string& secret, std::string& error);

} // namespace platform::sys

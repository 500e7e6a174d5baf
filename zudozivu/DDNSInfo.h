#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {
class WakeEvent;
}

namespace zudozivu {

// The longest text each field holds (its width less the terminating zero).
constexpr std::size_t kUserIdLength = 31;
constexpr std::size_t kDescriptiveTextLength = 31;
constexpr std::size_t kDomainLength = 63;
constexpr std::size_t kHostNameLength = 63;
constexpr std::size_t kResultMessageLength = 255;

// The one registration of the process.
struct DDNSInfo {
    std::string userId;
    std::string passwordHash; // 32 upper-case hexadecimal digits
    int32_t kind = 0;
    std::string textOne;
    std::string textTwo;
    int32_t lastUpdateTime = 0; // seconds since 1970; 0 = never
    std::string domain;
    std::string macAddress; // upper-case hexadecimal, no separators
    std::string hostName;
    std::string privateAddress; // dotted IPv4; set once
    int32_t portOne = 0;
    int32_t portTwo = 0;
    uintptr_t notifyWindow = 0;
    std::shared_ptr<platform::net::WakeEvent> stopEvent;
    std::string resultMessage;
};

} // namespace zudozivu

#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/LoginCredentials.h"

// What a client keeps per connection and attaches to its session as client data: the connection state,
// the last login result and the camera masks last sent. The user-interface thread and the dispatcher's
// worker read and write single fields without a lock. A fresh record is all zero.
struct SessionRecord {
    std::atomic<bool> connected{false};
    std::atomic<bool> closeRequested{false};
    std::atomic<int32_t> loginCode{0};
    std::atomic<uint32_t> rights{0};
    std::atomic<uint32_t> auxiliary{0};
    std::atomic<uint32_t> videoMask{0};
    std::atomic<uint32_t> audioMask{0};

    void storeLogin(const LoginResult& result) {
        loginCode = result.code;
        rights = result.rights;
        auxiliary = result.auxiliary;
    }
    void reset() {
        connected = false;
        closeRequested = false;
        loginCode = 0;
        rights = 0;
        auxiliary = 0;
        videoMask = 0;
        audioMask = 0;
    }
    // Logged in: connected with login code 1.
    bool isReady() const { return connected && loginCode == LoginResult::SUCCESS; }
};

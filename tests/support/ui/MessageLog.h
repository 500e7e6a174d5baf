#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/Window.h"
#include "support/ui/PumpUntil.h"

// A message as a window received it.
struct WindowMessage {
    uint32_t message;
    platform::ui::WPARAM wParam;
    platform::ui::LPARAM lParam;
};

// A test window that keeps every message it handles, in order. Entry is the window's own record of a
// message; its first member, `message`, is the message number.
template <class Entry> class MessageLogWindow : public platform::ui::Window {
public:
    size_t count(uint32_t message) const {
        size_t n = 0;
        for (const Entry& entry : messages) {
            n += entry.message == message ? 1 : 0;
        }
        return n;
    }
    // The last message of the number; null when none arrived.
    const Entry* last(uint32_t message) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            if (it->message == message) {
                return &*it;
            }
        }
        return nullptr;
    }
    // Pumps until count(message) reaches n.
    bool waitFor(uint32_t message, size_t n = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return pumpUntil([&] { return count(message) >= n; }, timeout);
    }

    // Called with each message once it is kept.
    std::function<void(const Entry&)> onMessage;
    std::vector<Entry> messages;

protected:
    void keep(const Entry& entry) {
        messages.push_back(entry);
        if (onMessage) {
            onMessage(entry);
        }
    }
};

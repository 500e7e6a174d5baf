#pragma once

#include "ResultCodes.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A window of the test thread that keeps the library's messages 2034 and 2043.
class RecordingWindow : public platform::ui::Window {
public:
    struct Message {
        uint32_t id;
        platform::ui::WPARAM wParam;
        std::string text; // message 2043's text
    };

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override {
        if (message == zudozivu::kReachabilityMessage || message == zudozivu::kRegistrationMessage)
            messages.push_back(
                {message, wParam,
                 message == zudozivu::kRegistrationMessage ? reinterpret_cast<const char*>(lParam) : ""});
        return 0;
    }

    // The wParam values of the messages 2034 so far.
    std::vector<platform::ui::WPARAM> reachability() const {
        std::vector<platform::ui::WPARAM> values;
        for (const Message& message : messages)
            if (message.id == zudozivu::kReachabilityMessage)
                values.push_back(message.wParam);
        return values;
    }

    // Handles messages until the condition holds; false when the time is up first.
    template <class Condition>
    bool pumpUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::ui::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void pumpFor(std::chrono::milliseconds duration) {
        pumpUntil([] { return false; }, duration);
    }

    std::vector<Message> messages;
};

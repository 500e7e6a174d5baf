#pragma once

#include "Ruzovure.h"
#include "StateLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// What the host's message handler was told.
struct HostMessage {
    int32_t size;
    int32_t type;
    intptr_t value;
    std::u16string text; // type 2: the server's "address:port"
    std::thread::id thread;
    std::string threadName;
};

inline std::u16string U(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

inline std::u16string ServerText(int port) {
    return U("127.0.0.1:" + std::to_string(port));
}

// One handle of the library as the main program holds it, with a recording message handler.
class ImsHost {
public:
    ImsHost() {
        handle = IMSCreate();
        IMSSetMessageHandler(handle, &ImsHost::Handler, this);
    }
    ~ImsHost() { IMSClose(&handle); }
    ImsHost(const ImsHost&) = delete;
    ImsHost& operator=(const ImsHost&) = delete;

    static IMSServer Server(int port, const std::string& address = "127.0.0.1") {
        IMSServer server{};
        server.size = sizeof(IMSServer);
        const std::u16string wide = U(address);
        wide.copy(server.address, 49);
        server.port = port;
        return server;
    }

    // Sets a property from narrow text.
    void Set(int32_t id, const std::string& text) { IMSSetProperty(handle, id, U(text).c_str()); }

    // The index of the first message from `from` on of that type (and text, when given), or -1.
    int Find(size_t from, int32_t type, const std::u16string& text = {}) const {
        const auto all = messages.All();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].type == type && (text.empty() || all[i].text == text))
                return static_cast<int>(i);
        }
        return -1;
    }
    bool WaitFor(size_t from, int32_t type, const std::u16string& text = {}) const {
        return Eventually([&] { return Find(from, type, text) >= 0; });
    }

    IMS_HANDLE handle = nullptr;
    EventLog<HostMessage> messages;
    // Called from inside the handler on every message, when set.
    std::function<void(const HostMessage&)> reaction;

private:
    static void Handler(IMS_HANDLE handle, const IMSMessage* message, void* user) {
        auto* host = static_cast<ImsHost*>(user);
        EXPECT_EQ(host->handle, handle);
        HostMessage entry{message->size, message->type, message->value, {}, std::this_thread::get_id(),
                          CurrentThreadName()};
        if (message->type == IMS_MESSAGE_LOGGED_IN)
            entry.text = reinterpret_cast<const char16_t*>(message->value);
        if (host->reaction)
            host->reaction(entry);
        host->messages.Add(entry);
    }
};

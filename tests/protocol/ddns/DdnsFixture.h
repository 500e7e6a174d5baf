#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/NetworkAdapters.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/ProviderTable.h"
#include "protocol/ddns/Zudozivu.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"
#include "support/net/ClosedPort.h"
#include "support/http/ScriptedHttpServer.h"

// Hardware address of the first fake adapter, and the two adapters' addresses.
inline const MacAddress FAKE_MAC = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
inline const char* const FIRST_ADDRESS = "192.0.2.10";
inline const char* const SECOND_ADDRESS = "192.0.2.11";

inline std::vector<platform::net::AdapterInfo> fakeAdapters() {
    std::vector<platform::net::AdapterInfo> adapters(2);
    adapters[0].hardwareAddress.assign(FAKE_MAC.begin(), FAKE_MAC.end());
    adapters[0].addresses.push_back({FIRST_ADDRESS, "255.255.255.0"});
    adapters[1].hardwareAddress = {0x02, 0, 0, 0, 0, 0x02};
    adapters[1].addresses.push_back({SECOND_ADDRESS, "255.255.255.0"});
    return adapters;
}

// The code of the DdnsException the call raises; NO_EXCEPTION when it returns.
constexpr int32_t NO_EXCEPTION = -100;
inline int32_t ddnsCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const DdnsException& error) {
        return error.getCode();
    }
    return NO_EXCEPTION;
}

// An app.ini whose DDNS hosts are all the scripted server (the Linden provider's as "localhost", so that a
// registered name can lie under its domain); the debug output is captured for the test's life.
class DdnsTest : public ::testing::Test {
protected:
    DdnsTest() {
        std::ofstream ini(dir.file("app.ini"));
        ini << "[DDNS]\r\n";
        for (int32_t id = 1; id < ProviderTable::COUNT; ++id) {
            const char* host = id == PROVIDER_LINDEN ? "localhost" : "127.0.0.1";
            ini << "Host" << id << "=" << host << ":" << server.port() << "\r\n";
        }
        ini << "CheckIp=127.0.0.1:" << server.port() << "\r\n";
        ini.close();
        table = std::make_unique<ProviderTable>(dir.file("app.ini"));
    }

    // No password, credential or service password reaches the debug output.
    void TearDown() override {
        for (const std::string& secret : secrets) {
            EXPECT_FALSE(debug.contains(secret)) << secret;
        }
    }

    template <class Client> std::unique_ptr<Client> client() {
        auto made = std::make_unique<Client>(*table);
        made->setAdapterSource(fakeAdapters);
        return made;
    }

    std::string request(std::size_t index = 0) const {
        const auto all = server.requests();
        return index < all.size() ? all[index] : std::string();
    }

    TempDir dir;
    ScriptedHttpServer server;
    std::unique_ptr<ProviderTable> table;
    DebugCapture debug;
    std::vector<std::string> secrets = {"s3cret", encodeBasicCredentials("alice", "s3cret"), "!vardomile!"};
};


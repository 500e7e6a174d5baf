// A DDNS provider's reply: every client's check-IP page, update reply and the directory look-up read it from
// a scripted server on 127.0.0.1 that sends the input and closes, one connection after another.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "protocol/ddns/ChangeIpClient.h"
#include "protocol/ddns/DvrNameClient.h"
#include "protocol/ddns/DvrZudozivu.h"
#include "protocol/ddns/DynDnsClient.h"
#include "protocol/ddns/FeskaClient.h"
#include "protocol/ddns/JuniperClient.h"
#include "protocol/ddns/LindenClient.h"
#include "protocol/ddns/ProviderTable.h"
#include "protocol/ddns/SumacClient.h"
#include "support/http/ScriptedHttpServer.h"

namespace {
// One adapter with a hardware address, so that no client looks at the machine's own.
std::vector<platform::net::AdapterInfo> adapters() {
    std::vector<platform::net::AdapterInfo> list(1);
    list[0].hardwareAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    list[0].addresses.push_back({"192.0.2.10", "255.255.255.0"});
    return list;
}

// Every provider's host is the server.
std::unique_ptr<ProviderTable> tableFor(const ScriptedHttpServer& server) {
    const std::string path = fuzz::scratchFolder() + "/app.ini";
    {
        std::ofstream ini(path);
        ini << "[DDNS]\r\n";
        for (int32_t id = 1; id < ProviderTable::COUNT; ++id) ini << "Host" << id << "=" << server.address() << "\r\n";
        ini << "CheckIp=" << server.address() << "\r\n";
    }
    return std::make_unique<ProviderTable>(path);
}

template <class Client> std::unique_ptr<Zudozivu> make(const ProviderTable& table) {
    auto client = std::make_unique<Client>(table);
    client->setAdapterSource(adapters);
    return client;
}

using Maker = std::unique_ptr<Zudozivu> (*)(const ProviderTable&);

void quietly(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception&) {
        // A refused or unreadable reply.
    }
}

// Each client's check-IP page and update reply, and the directory look-up, against a server that answers
// every connection with the reply.
void readReplies(const std::string& reply, const std::vector<Maker>& makers, std::size_t recordLength,
                 bool directory) {
    ScriptedHttpServer server;
    if (recordLength) server.expectRecords(recordLength);
    // More scripts than the calls below make connections; what is left goes with the server.
    for (int i = 0; i < 24; ++i) server.play(HttpScript::raw(reply));
    const std::unique_ptr<ProviderTable> table = tableFor(server);
    for (const Maker maker : makers) {
        const std::unique_ptr<Zudozivu> client = maker(*table);
        char address[16] = {};
        quietly([&] { client->externalIpAddress(address); });
        char hostname[65] = {};
        char registered[16] = {};
        quietly([&] {
            client->update("DVR", "1.0", "alice", "s3cret", "cam1", "192.0.2.10", 10101, 80, false, hostname,
                           registered);
        });
    }
    if (directory) {
        char found[16] = {};
        JuniperClient juniper(*table);
        quietly([&] { juniper.query("cam1", found); });
    }
}
} // namespace

DVR_FUZZ_TARGET(fuzzDdns) {
    fuzz::quietDebugOutput();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    readReplies(reply,
                {make<DynDnsClient>, make<ChangeIpClient>, make<DvrNameClient>, make<DvrZudozivu>, make<SumacClient>,
                 make<LindenClient>, make<JuniperClient>},
                0, true);
    // The binary provider sends a record, not a text request.
    readReplies(reply, {make<FeskaClient>}, FeskaClient::RECORD_SIZE, false);
    return 0;
}

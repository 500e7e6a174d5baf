/*
 * Tests the parsers for name servers and default gateways on fixed text, then the adapter listing
 * on real adapters. The parsers read from streams, so they need no system files. The listing test
 * builds two adapters in a private network namespace and is skipped where none is available.
 */
#include "platform/net/NetworkAdapters.h"
#include "support/net/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace platform::net;

TEST(NetworkAdapters, ReadsNameServersAndDefaultGateways) {
    std::istringstream resolvConf("# generated\nnameserver 192.0.2.53\nnameserver ::1\nsearch example\n"
                                  "  nameserver   198.51.100.1  \nnameserver bogus\n");
    // Only valid IPv4 servers are kept, in file order: the IPv6 address and the bogus entry are
    // dropped, and extra spaces do no harm.
    EXPECT_EQ(parseResolvConf(resolvConf), (std::vector<std::string>{"192.0.2.53", "198.51.100.1"}));

    // Addresses in the kernel's byte order: 0101A8C0 is 192.168.1.1.
    std::istringstream routes(
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "eth1\t00000000\t0102000A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
        "eth1\t00000000\t0202000A\t0003\t0\t0\t300\t00000000\t0\t0\t0\n"
        "eth2\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
        "broken\tline\n");
    // A default route has destination 0 and a gateway. The second eth0 row is a plain subnet route
    // and eth2 has gateway 0, so neither adds an entry. 0102000A read from its last byte is 0A 00
    // 02 01, or 10.0.2.1.
    const auto gateways = parseRouteTable(routes);
    ASSERT_EQ(gateways.size(), 2u);
    EXPECT_EQ(gateways.at("eth0"), std::vector<std::string>{"192.168.1.1"});
    EXPECT_EQ(gateways.at("eth1"), (std::vector<std::string>{"10.0.2.1", "10.0.2.2"}));
}

TEST(NetworkAdapters, ListsTheAdaptersOfTheNetworkWithoutLoopback) {
    PrivateNetwork network;
    if (!network.available())
        GTEST_SKIP() << "no network namespace of our own";
    ASSERT_TRUE(network.addEthernetAdapter("d0", "02:11:22:33:44:55", "10.9.8.7/24"));
    ASSERT_TRUE(network.ip({"addr", "add", "10.20.0.1/16", "dev", "d0"}));
    ASSERT_TRUE(network.ip({"route", "add", "default", "via", "10.9.8.1", "dev", "d0"}));
    ASSERT_TRUE(network.addEthernetAdapter("d1", "02:00:00:00:00:02"));

    const std::vector<AdapterInfo> adapters = listAdapters();
    ASSERT_EQ(adapters.size(), 2u);
    const AdapterInfo& first = adapters[0];
    EXPECT_EQ(first.name, "d0");
    EXPECT_EQ(first.type, kAdapterTypeEthernet);
    EXPECT_EQ(first.hardwareAddress, (std::vector<uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    ASSERT_EQ(first.addresses.size(), 2u);
    EXPECT_EQ(first.addresses[0].address, "10.9.8.7");
    EXPECT_EQ(first.addresses[0].mask, "255.255.255.0");
    EXPECT_EQ(first.addresses[1].address, "10.20.0.1");
    EXPECT_EQ(first.addresses[1].mask, "255.255.0.0");
    EXPECT_EQ(first.gateways, std::vector<std::string>{"10.9.8.1"});
    EXPECT_TRUE(first.primaryWins.empty() && first.dhcpServer.empty());
    EXPECT_EQ(adapters[1].name, "d1");
    // An adapter without addresses is still listed.
    EXPECT_TRUE(adapters[1].addresses.empty());
    EXPECT_LT(first.index, adapters[1].index);
}

} // namespace

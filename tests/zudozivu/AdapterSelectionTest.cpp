/*
 * Runs SelectAdapter over made-up adapter lists and checks the returned code, the MAC and private
 * address left in DDNSInfo, and the log entries. The list comes from a callable passed to
 * SelectAdapter, so a test can hand over an empty list or throw from it. Each log lives in a
 * temporary folder, and logEntries reads it back from disk for comparison.
 */
#include "AdapterSelection.h"
#include "DDNSInfo.h"
#include "FakeAdapters.h"
#include "LogFile.h"
#include "NotifyWindow.h"
#include "RecordingWindow.h"
#include "ResultCodes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using namespace zudozivu;
using platform::net::AdapterInfo;
using platform::net::kAdapterTypeEthernet;
using platform::net::kAdapterTypeWireless;

// The "<< text >>" lines of the log, in order.
std::vector<std::string> logEntries(const LogFile& log) {
    std::ifstream in(log.path());
    std::vector<std::string> entries;
    std::string line;
    // The marks take three characters at each end, so "<< eth0 >>" with its 10 characters gives
    // substr(3, 4), "eth0". The test for 6 keeps size() - 6 from wrapping around and still lets an
    // empty entry through as "".
    while (std::getline(in, line))
        if (line.rfind("<< ", 0) == 0 && line.size() >= 6)
            entries.push_back(line.substr(3, line.size() - 6));
    return entries;
}

TEST(AdapterSelection, ChoosesMacAndPrivateAddress) {
    // The cases expect an Ethernet adapter with this address to be passed over for both the MAC
    // and the private address.
    const std::vector<uint8_t> virtualMac{0x00, 0x50, 0x56, 0xC0, 0x00, 0x01};
    const std::vector<uint8_t> first{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const std::vector<uint8_t> second{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    struct Case {
        const char* name;
        std::vector<AdapterInfo> adapters;
        int expected;
        const char* mac;
        const char* privateAddress;
    };
    // The two values follow separate rules. The MAC comes from the last Ethernet adapter that is
    // not virtual, the private address from the first adapter that has one and is not virtual,
    // wireless included. So with wireless first and Ethernet second, the MAC ends in 02 but the
    // address is 10.0.0.1. The code depends on the MAC alone: a wireless adapter by itself fills
    // in the address and still gives kNoEthernetAdapter.
    const Case cases[] = {
        {"only a virtual Ethernet adapter",
         {fakeAdapter(kAdapterTypeEthernet, virtualMac, "192.168.56.1")},
         kNoEthernetAdapter,
         "",
         ""},
        {"two Ethernet adapters: the last gives the MAC",
         {fakeAdapter(kAdapterTypeEthernet, first, "10.0.0.1"),
          fakeAdapter(kAdapterTypeEthernet, second, "10.0.0.2")},
         kDone,
         "020000000002",
         "10.0.0.1"},
        {"wireless first, Ethernet second",
         {fakeAdapter(kAdapterTypeWireless, first, "10.0.0.1"),
          fakeAdapter(kAdapterTypeEthernet, second, "10.0.0.2")},
         kDone,
         "020000000002",
         "10.0.0.1"},
        {"virtual first is skipped for the address too",
         {fakeAdapter(kAdapterTypeEthernet, virtualMac, "192.168.56.1"),
          fakeAdapter(kAdapterTypeEthernet, first, "10.0.0.1")},
         kDone,
         "020000000001",
         "10.0.0.1"},
        {"wireless only",
         {fakeAdapter(kAdapterTypeWireless, first, "10.0.0.1")},
         kNoEthernetAdapter,
         "",
         "10.0.0.1"},
        {"adapter without address",
         {fakeAdapter(kAdapterTypeEthernet, first, ""),
          fakeAdapter(kAdapterTypeWireless, second, "10.0.0.2")},
         kDone,
         "020000000001",
         "10.0.0.2"},
    };
    NotifyWindow window;
    for (const Case& c : cases) {
        TempDir dir;
        LogFile log(dir.path());
        // Must be new for each case, because values already in info can survive a selection, as
        // the next test shows.
        DDNSInfo info;
        EXPECT_EQ(SelectAdapter(
                      info, [&] { return c.adapters; }, log, window),
                  c.expected)
            << c.name;
        EXPECT_EQ(info.macAddress, c.mac) << c.name;
        EXPECT_EQ(info.privateAddress, c.privateAddress) << c.name;
    }
}

TEST(AdapterSelection, KeepsAnEarlierPrivateAddressAndMac) {
    TempDir dir;
    LogFile log(dir.path());
    DDNSInfo info;
    info.privateAddress = "10.1.1.1";
    info.macAddress = "0200000000FF";
    const std::vector<AdapterInfo> wirelessOnly{
        fakeAdapter(kAdapterTypeWireless, {2, 0, 0, 0, 0, 1}, "10.0.0.1")};
    EXPECT_EQ(SelectAdapter(
                  info, [&] { return wirelessOnly; }, log, NotifyWindow()),
              kNoEthernetAdapter);
    EXPECT_EQ(info.privateAddress, "10.1.1.1");
    EXPECT_EQ(info.macAddress, "0200000000FF");
}

TEST(AdapterSelection, LogsSevenEntriesPerAdapterAndTheChosenMac) {
    TempDir dir;
    LogFile log(dir.path());
    AdapterInfo adapter =
        fakeAdapter(kAdapterTypeEthernet, {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0x23}, "10.9.8.7", "eth0");
    adapter.gateways = {"10.9.8.1"};
    adapter.dnsServers = {"192.0.2.53"};
    const std::vector<AdapterInfo> virtualAndReal{
        fakeAdapter(kAdapterTypeEthernet, {0x00, 0x50, 0x56, 0, 0, 1}, "", "vm0"), adapter};
    DDNSInfo info;
    EXPECT_EQ(SelectAdapter(
                  info, [&] { return virtualAndReal; }, log, NotifyWindow()),
              kDone);
    // Seven entries for each adapter, the skipped virtual one included, in the order address,
    // name, mask, gateway, DNS server, an entry empty in both, and MAC. Then comes the chosen MAC:
    // 7 + 7 + 1 = 15.
    EXPECT_EQ(logEntries(log), (std::vector<std::string>{"", "vm0", "", "", "", "", "005056000001",
                                                         "10.9.8.7", "eth0", "255.255.255.0", "10.9.8.1",
                                                         "192.0.2.53", "", "02ABCDEF0123", "02ABCDEF0123"}));
}

TEST(AdapterSelection, NoAdapterReportsTheInternetUnreachable) {
    TempDir dir;
    LogFile log(dir.path());
    RecordingWindow recorder;
    DDNSInfo info;
    // The notice goes to the handle in the info; the NotifyWindow argument carries no handle of
    // its own.
    info.notifyWindow = recorder.handle();
    EXPECT_EQ(SelectAdapter(
                  info, [] { return std::vector<AdapterInfo>{}; }, log, NotifyWindow()),
              kNoEthernetAdapter);
    EXPECT_EQ(recorder.reachability(), std::vector<platform::ui::WPARAM>{0});

    // An exception from the list must become a result code of its own, different from that of an
    // empty list. The lambda names its return type because a body that only throws would deduce
    // void.
    EXPECT_EQ(SelectAdapter(
                  info, []() -> std::vector<AdapterInfo> { throw std::bad_alloc(); }, log, NotifyWindow()),
              kConnectionFailed);
}

} // namespace

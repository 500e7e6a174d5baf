// The control's site table: site identity, handle binding, masks and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "zirovezo/SiteTable.h"

namespace {

// Lowercase with hyphens, the form siteIdText returns, so that the tests can compare the texts
// directly.
const std::string kIdA = "6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b";
const std::string kIdB = "0a0b0c0d-1111-4222-8333-444455556666";

// The password goes in with its length, without the terminating zero, so readers must use that
// length too.
ConnectionInfo connection(const char* address, const char* password = "1234") {
    return ConnectionInfo(address, 9000, "admin", password, static_cast<int32_t>(std::strlen(password)), 0);
}

// Adding a site creates an entry but ties no slot to it. Slot 0 therefore still has no name and is
// missing from the site's mask, and since cleared slots hold random ids, they cannot match an
// entry by accident.
TEST(SiteTable, ClearedSlotsHaveRandomIdsThatMatchNoSite) {
    SiteTable table;
    const std::string first = table.slotSiteIdText(0);
    EXPECT_NE(first, table.slotSiteIdText(1));
    EXPECT_NE(first, siteIdToText(UniqueID("")));
    EXPECT_EQ(table.slotCamera(0), -1);
    EXPECT_EQ(table.slotHandle(0), -1);
    EXPECT_EQ(table.findOrAddSite("A", kIdA, connection("10.0.0.1"), 7), 0);
    EXPECT_EQ(table.slotsOfSite(0), 0u);
    EXPECT_EQ(table.slotSiteName(0), "");
    // Outside the table: the nil id, -1 and empty texts.
    EXPECT_EQ(table.slotSiteIdText(64), siteIdToText(UniqueID("")));
    EXPECT_EQ(table.slotHandle(-1), -1);
    EXPECT_EQ(table.siteIdText(5), "");
}

// A host that passes ids gets one entry per id; one that passes none (or texts that are no GUID) one per
// name and address.
TEST(SiteTable, SiteIdentity) {
    struct Case {
        const char* what;
        std::string nameB, idA, idB, addressB;
        int32_t entries;
    };
    const Case cases[] = {
        {"same id, other name and address", "B", kIdA, kIdA, "10.0.0.2", 1},
        {"other ids, same name and address", "A", kIdA, kIdB, "10.0.0.1", 2},
        {"no ids, same name and address", "A", "", "", "10.0.0.1", 1},
        {"no ids, other address", "A", "", "", "10.0.0.2", 2},
        {"texts that are no GUID", "A", "not-a-guid", "zzzz", "10.0.0.1", 1},
        {"nil id text", "A", "00000000-0000-0000-0000-000000000000", "", "10.0.0.1", 1},
    };
    for (const Case& c : cases) {
        SiteTable table;
        // The arguments are slot, camera, name, id text, connection and the host's data value.
        table.assignCamera(0, 0, "A", c.idA, connection("10.0.0.1"), 1);
        table.assignCamera(1, 1, c.nameB, c.idB, connection(c.addressB.c_str()), 2);
        EXPECT_EQ(table.entryCount(), c.entries) << c.what;
        // The result is a mask of slots: 3 has bits 0 and 1 set when both slots share the entry, 1
        // is slot 0 alone.
        EXPECT_EQ(table.slotsOfSite(0), c.entries == 1 ? 3u : 1u) << c.what;
    }
}

TEST(SiteTable, AFoundSiteKeepsItsFirstDataAndIdTextsRoundTrip) {
    SiteTable table;
    table.assignCamera(2, 4, "A", kIdA, connection("10.0.0.1", "first"), 11);
    // The id matches the first entry, so slot 3 joins it and the new address, password and data
    // value are dropped.
    table.assignCamera(3, 5, "A", kIdA, connection("10.0.0.9", "second"), 22);
    const ConnectionInfo kept = table.slotConnectionInfo(3);
    // password() gives raw bytes, so the text is built with an explicit length of 5.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.password()), 5), "first");
    EXPECT_EQ(kept.address(), "10.0.0.1");
    EXPECT_EQ(table.siteData(0), 11u);
    EXPECT_EQ(table.siteIdText(0), kIdA);
    EXPECT_EQ(table.slotSiteIdText(3), kIdA);
    // An entry added without an id gets a random one of its own.
    table.assignCamera(4, 0, "B", "", connection("10.0.0.2"), 0);
    EXPECT_NE(table.siteIdText(1), siteIdToText(UniqueID("")));
    EXPECT_EQ(table.slotSiteIdText(4), table.siteIdText(1));
    // A slot outside the table must not leave an entry behind either: the count stays at A and B.
    table.assignCamera(64, 0, "C", "", connection("10.0.0.3"), 0);
    EXPECT_EQ(table.entryCount(), 2);
}

// Slots 0, 5 and 6 show site A and slot 9 shows site B. A handle is bound to a site and reaches
// the slots that have one of its cameras; slot 6 loses its camera before the binding and so stays
// out of the masks.
TEST(SiteTable, HandlesReachOnlySlotsWithACameraAndMasksFollowThem) {
    SiteTable table;
    table.assignCamera(0, 0, "A", kIdA, connection("10.0.0.1"), 5);
    table.assignCamera(5, 33, "A", kIdA, connection("10.0.0.1"), 5);
    table.assignCamera(6, 2, "A", kIdA, connection("10.0.0.1"), 5);
    table.clearSlotCamera(6);
    table.assignCamera(9, 1, "B", kIdB, connection("10.0.0.2"), 6);
    // setSiteHandle takes the entry's index, setSiteHandleById finds the entry by its id text.
    table.setSiteHandle(0, 3);
    table.setSiteHandleById(kIdB, 4);
    EXPECT_EQ(table.slotsOfHandle(3), (1u << 0) | (1u << 5));
    // Here the bits stand for cameras, not slots. Cameras 0 and 33 give 0b11, as 33 lands on bit
    // 1, which is 33 modulo 32.
    EXPECT_EQ(table.camerasOfHandle(3), 0b11u);
    EXPECT_EQ(table.slotsOfCamera(3, 33), 1u << 5);
    EXPECT_EQ(table.slotsOfCamera(4, 1), 1u << 9);
    EXPECT_EQ(table.siteNameByHandle(4), "B");
    EXPECT_EQ(table.siteDataByHandle(4), 6u);
    EXPECT_EQ(table.siteIdTextByHandle(4), kIdB);
    // A handle that no site has yields an empty text and a default connection with port 0.
    EXPECT_EQ(table.siteIdTextByHandle(99), "");
    EXPECT_EQ(table.connectionInfoByHandle(99).port(), 0);

    // The handle moves with the slot's content: site A's slot 0 becomes slot 9, while slot 5 is
    // untouched.
    table.swapSlots(0, 9);
    EXPECT_EQ(table.slotsOfHandle(3), (1u << 9) | (1u << 5));
    EXPECT_EQ(table.slotSiteName(0), "B");
    // Unbinds this one slot; clearHandle below takes the handle from the site and its remaining
    // slots, and leaves the other site's handle 4 alone.
    table.clearSlotHandle(5);
    EXPECT_EQ(table.slotsOfHandle(3), 1u << 9);
    table.clearHandle(3);
    EXPECT_EQ(table.slotsOfHandle(3), 0u);
    EXPECT_EQ(table.siteHandle(0), -1);
    EXPECT_EQ(table.siteHandle(1), 4);
    // A bad id text binds nothing.
    table.setSiteHandleById("bad", 8);
    EXPECT_EQ(table.slotsOfHandle(8), 0u);
}

TEST(SiteTable, StatusAndPresetLabelsAreCopies) {
    SiteTable table;
    table.assignCamera(1, 0, "A", kIdA, connection("10.0.0.1"), 0);
    // Status is stored by handle, so the site needs one before setStatus can reach it.
    table.setSiteHandle(0, 2);
    DvrStatusRecord status;
    status.version = "2.1";
    status.pairs[DvrStatusRecord::Motion] = {16, BitMask32(0x5)};
    table.setStatus(2, status);
    // Changing the caller's record afterwards must not show in the table.
    status.version = "changed";
    EXPECT_EQ(table.slotStatus(1).version, "2.1");
    EXPECT_EQ(table.statusByHandle(2).pairs[DvrStatusRecord::Motion].mask.getFlags(), 0x5u);
    EXPECT_EQ(table.slotStatus(7).version, "");

    table.setPresetLabel(1, 15, "Gate");
    // Label 15 is the last one kept; 16 is dropped without an error and reads back empty.
    table.setPresetLabel(1, 16, "lost");
    EXPECT_EQ(table.slotPresetLabel(1, 15), "Gate");
    EXPECT_EQ(table.slotPresetLabel(1, 16), "");
    // A name read before the entry goes stays whole.
    const std::string name = table.siteName(0);
    table.clear();
    EXPECT_EQ(name, "A");
    EXPECT_EQ(table.slotPresetLabel(1, 15), "");
    EXPECT_EQ(table.entryCount(), 0);
}

// One thread keeps building up and clearing the table while another reads by handle. The reader
// may find the site missing or complete, but never a partly written name.
TEST(SiteTable, ReadersOnOtherThreadsSeeWholeValues) {
    SiteTable table;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            const std::string name = table.siteNameByHandle(1);
            // A failed ASSERT returns from the lambda and ends the reader, so the join below still
            // completes.
            ASSERT_TRUE(name.empty() || name == std::string(200, 'n')) << name.size();
            (void)table.slotsOfCamera(1, 0);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        table.assignCamera(0, 0, std::string(200, 'n'), kIdA, connection("10.0.0.1"), 0);
        table.setSiteHandle(0, 1);
        table.clear();
    }
    // Must come before the join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
}

} // namespace

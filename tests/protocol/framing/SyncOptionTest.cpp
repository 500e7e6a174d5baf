/*
 * Checks the option records that follow the Protocol record in a hello packet. Each record is a
 * code byte, a two-byte length and that many bytes of body. SyncOptionList writes them, and
 * PacketAnalyzer::readSyncOptions checks the protocol first and then turns the records back into
 * option objects. The tests feed it hand-made bytes through Hello to show which deviations are
 * skipped, which are normalised and which throw, and finally send one option of each supported
 * code through writing and reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "PacketBytes.h"
#include "basekit/BufferException.h"
#include "protocol/DigitalSignageImportOption.h"
#include "protocol/EncryptionKey.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/ListOptions.h"
#include "protocol/PacketAnalyzer.h"
#include "protocol/PacketType.h"
#include "protocol/ProductInfo.h"
#include "protocol/ProfileList.h"
#include "protocol/Protocol.h"
#include "protocol/RemoteAudioInfo.h"
#include "protocol/RemoteOemInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/SyncOptionList.h"
#include "protocol/TextOption.h"
#include "protocol/ValueOptions.h"
#include "support/DebugCapture.h"

namespace {
// A hello packet whose body is the given bytes after a Protocol record.
struct Hello {
    explicit Hello(const std::vector<uint8_t>& options, const Protocol& protocol = Protocol::current()) {
        packet.begin(COMMON_MESSAGE_HELLO);
        protocol.write(packet);
        packet.putBytes(options.data(), static_cast<int32_t>(options.size()));
        // No padding, so that the body ends exactly with the given options. Added zeros could
        // complete a record that a test has cut short on purpose.
        packet.end(false);
    }
    Packet packet;
};

// Gives a record's bare bytes without a packet header: clear and flip stand in for begin and end,
// leaving the packet ready to read from its first byte.
std::vector<uint8_t> written(const INetStruct& record) {
    Packet packet;
    packet.clear();
    record.writeTo(packet);
    packet.flip();
    return sentBytes(packet);
}
} // namespace

TEST(SyncOptionTest, ListWritesCodeSizeAndBody) {
    // With false the list doesn't own its entries, which is needed here: product lives on the
    // stack and the other option is a shared object.
    SyncOptionList list(false);
    ProductInfo product(1, 3, "Quvel3", "1.0.0");
    list.push(&sharedNewAliveCheckOption());
    list.push(&product);
    // Code 13 has an empty body. Code 2 announces 22 bytes: one for the kind, four for the code,
    // nine for "Quvel3" and eight for "1.0.0", each text with a two-byte length and a closing
    // zero.
    std::vector<uint8_t> expected = bytes({0x0D, 0, 0, 0x02, 0, 22, 0x01, 0, 0, 0, 3, 0, 6});
    const std::vector<uint8_t> texts =
        bytes({'Q', 'u', 'v', 'e', 'l', '3', 0, 0, 5, '1', '.', '0', '.', '0', 0});
    expected.insert(expected.end(), texts.begin(), texts.end());
    EXPECT_EQ(expected, written(list));
    EXPECT_EQ(&product, list.find(2));
    EXPECT_TRUE(list.contains(13));
    EXPECT_FALSE(list.contains(4));
}

TEST(SyncOptionTest, HelloOfTheProtocolRecordOnlyGivesAnEmptyList) {
    Hello hello({});
    SyncOptionList list(true);
    EXPECT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, list));
    EXPECT_EQ(0, list.count());
}

// The own version is 1. An older version is accepted; a newer one needs the flag in the third
// argument, so 2 passes with true and is refused with false. A foreign name is refused even at the
// same version.
TEST(SyncOptionTest, ProtocolNamesAndVersions) {
    struct Case {
        Protocol received;
        bool accepted;
        const char* line;
    } cases[] = {
        {Protocol("PSNP", 1, false, 1, 1), true, nullptr},
        {Protocol("PSNP", 0, false, 2, 3), true, nullptr},
        {Protocol("PSNP", 2, true, 1, 1), true, nullptr},
        {Protocol("PSNP", 2, false, 1, 1), false, "uncompatible protocol current = 1, received = 2\n"},
        {Protocol("PSNX", 1, false, 1, 1), false, "unknown protocol name = PSNX\n"},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so a line reported for an earlier case can't satisfy a later
        // one.
        DebugCapture capture;
        Hello hello({}, c.received);
        SyncOptionList list(true);
        EXPECT_EQ(c.accepted, PacketAnalyzer::readSyncOptions(hello.packet, list));
        if (c.line) {
            EXPECT_TRUE(capture.contains(c.line)) << capture.text();
        }
    }
}

TEST(SyncOptionTest, UnknownCodesAreReportedAndSkipped) {
    DebugCapture capture;
    // Code 3 with 2 bytes, code 200 (negative as a signed byte) with 1, then option 13, then a lone byte.
    Hello hello(bytes({3, 0, 2, 0xAA, 0xBB, 200, 0, 1, 0xCC, 13, 0, 0, 0}));
    SyncOptionList list(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, list));
    ASSERT_EQ(1, list.count());
    EXPECT_EQ(13, list.at(0)->optionId());
    // The report shows id 0, not 3 or 200, because codes outside the list are mapped to 0 before
    // they are printed. The length is the received one and is what the reader skips by to reach
    // option 13.
    EXPECT_TRUE(capture.contains("unknown sync option id = 0, length = 2\n"));
    EXPECT_TRUE(capture.contains("unknown sync option id = 0, length = 1\n"));
}

TEST(SyncOptionTest, EncryptionKeyAlgorithmOnlyWithFiveBytes) {
    // Four announced bytes hold just the salt, so the algorithm stays 0. The 32 behind them must
    // be read as the next option's code and not as an algorithm.
    Hello hello(bytes({4, 0, 4, 1, 2, 3, 4, 32, 0, 0}));
    SyncOptionList list(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, list));
    auto* key = static_cast<EncryptionKey*>(list.find(4));
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(0, key->algorithm());
    EXPECT_EQ(bytes({1, 2, 3, 4}), std::vector<uint8_t>(key->salt(), key->salt() + 4));
    EXPECT_TRUE(list.contains(32));

    Hello sha(bytes({4, 0, 5, 9, 8, 7, 6, 1}));
    SyncOptionList shaList(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(sha.packet, shaList));
    EXPECT_EQ(1, static_cast<EncryptionKey*>(shaList.find(4))->algorithm());
}

TEST(SyncOptionTest, ShortReadsAreSkippedAndFieldsNormalised) {
    // ProductInfo with code 9999 and kind 9, announced 2 bytes longer than it is; PushNotify 0 and 0.
    std::vector<uint8_t> options = bytes({2, 0,    15,   9,  0, 0, 0x27, 0x0F, 0, 1, 'X', 0, 0, 1, 'Y',
                                          0, 0xEE, 0xEE, 23, 0, 8, 0,    0,    0, 0, 0,   0, 0, 0});
    Hello hello(options);
    SyncOptionList list(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, list));
    auto* product = static_cast<ProductInfo*>(list.find(2));
    ASSERT_NE(nullptr, product);
    EXPECT_EQ(0u, product->code());
    EXPECT_EQ(0, product->kind());
    EXPECT_STREQ("X", product->name());
    EXPECT_STREQ("Y", product->version());
    auto* push = static_cast<PushNotifyOption*>(list.find(23));
    ASSERT_NE(nullptr, push);
    EXPECT_EQ(3u, push->firstMask());
    EXPECT_EQ(0u, push->secondMask());
}

// A record that is shorter than announced is tolerated, but one that needs more bytes than the
// body has must throw, whether the cut falls in a field, a text, the skipped rest or the length
// itself.
TEST(SyncOptionTest, RecordRunningPastTheBodyIsRefused) {
    const std::vector<std::vector<uint8_t>> truncated = {
        bytes({5, 0, 15, 1, 2, 3}),                   // system info cut inside the address
        bytes({4, 0, 5, 1, 2}),                       // salt cut short
        bytes({2, 0, 22, 1, 0, 0, 0, 3, 0, 40, 'a'}), // text longer than the body
        bytes({4, 0, 2, 1, 2, 3, 4, 13, 0, 9}),       // skip past the end
        bytes({13, 0}),                               // length cut short
    };
    for (const auto& options : truncated) {
        Hello hello(options);
        SyncOptionList list(true);
        EXPECT_THROW(PacketAnalyzer::readSyncOptions(hello.packet, list), BufferException);
    }
}

TEST(SyncOptionTest, CountsBeyondCapacityAreNotStored) {
    // 61 is one count byte plus 20 entries of three bytes. The first 16 are stored; the other
    // four, 12 bytes, must still be consumed, or the reader would take them for new records and
    // miss option 13.
    std::vector<uint8_t> options = bytes({1, 0, 61, 20});
    for (int i = 0; i < 20; ++i) {
        for (int b : {1, 7, 0}) {
            options.push_back(static_cast<uint8_t>(b));
        }
    }
    options.insert(options.end(), {13, 0, 0});
    Hello hello(options);
    SyncOptionList list(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, list));
    auto* profiles = static_cast<ProfileList*>(list.find(1));
    ASSERT_NE(nullptr, profiles);
    EXPECT_EQ(16, profiles->count());
    EXPECT_TRUE(profiles->hasProfile(1));
    EXPECT_FALSE(profiles->hasProfile(2));
    EXPECT_TRUE(list.contains(13)); // reading went on behind the record
}

TEST(SyncOptionTest, EveryRecordReadsBackWhatItWrites) {
    using Maker = std::function<ISyncOption*()>;
    // One entry for each supported code, filled with values that differ from zero where the option
    // has setters, so that a field lost on the way shows up in the comparison. A new option type
    // needs an entry here.
    const struct {
        int32_t code;
        Maker make;
    } cases[] = {
        {1,
         [] {
             auto* o = new ProfileList();
             o->add({1, 2, true});
             o->add({3, 0, false});
             return o;
         }},
        {2, [] { return new ProductInfo(1, 204, "DVR-16", "2.1.0"); }},
        {4,
         [] {
             // The zero inside the salt checks that it travels as bytes and not as text.
             const uint8_t salt[4] = {0xDE, 0xAD, 0, 0xEF};
             return new EncryptionKey(salt, 1);
         }},
        {5,
         [] {
             auto* o = new RemoteSystemInfo();
             const uint8_t mac[6] = {0, 1, 2, 3, 4, 5};
             o->setMacAddress(mac);
             o->setVideoStandard(2);
             o->setCounts(16, 4, 1, 8, 2);
             o->setDescription("lobby");
             return o;
         }},
        {13, [] { return new NewAliveCheckOption(); }},
        {14,
         [] {
             auto* o = new MobileStreamingOption();
             o->setValue(7);
             return o;
         }},
        {15,
         [] {
             auto* o = new DigitalSignageImportOption();
             o->setLimits(1 << 20, 1920, 1080);
             o->types().add(DigitalSignageImportType("image/jpeg", 500000, "jpg"));
             return o;
         }},
        {16, [] { return new RemoteOemInfo(260, "HAZEL"); }},
        {17,
         [] {
             auto* o = new RemoteAudioInfo();
             o->setCodec(0x37313147);
             o->setSampleRate(8000);
             return o;
         }},
        {18,
         [] {
             auto* o = new MaxMediaSizeOption();
             o->setValue(2000000);
             return o;
         }},
        {19,
         [] {
             auto* o = new LiveQueryOption();
             o->add(9);
             o->add(2);
             return o;
         }},
        {20,
         [] {
             auto* o = new MotionZoneOption();
             o->setValue(0, 22);
             o->setValue(3, 15);
             return o;
         }},
        {21,
         [] {
             auto* o = new ProductVersion();
             o->set("3.2", "build 17");
             return o;
         }},
        {22, [] { return new SystemAlarmType(); }},
        {23, [] { return new PushNotifyOption(); }},
        {24, [] { return new PrivacyZoneOption(); }},
        {25, [] { return new EnableSetupBtsOption(); }},
        {26,
         [] {
             auto* o = new WebSetupOption();
             o->setText("http://10.0.0.2/setup");
             return o;
         }},
        {27, [] { return new GpsDataOption(); }},
        {28,
         [] {
             auto* o = new HddSmartInfoOption();
             o->add("disk0 ok");
             // An empty text must survive as an entry of its own and not be dropped.
             o->add("");
             return o;
         }},
        {29, [] { return new LogFileTransferOption(); }},
        {30, [] { return new MotionStayEventOption(); }},
        {31, [] { return new SabotageEventOption(); }},
        {32, [] { return new AccountEncryptionOption(); }},
        {33, [] { return new BackupNetworkFailOption(); }},
        {34,
         [] {
             auto* o = new SetupRemoteAddrOption();
             o->setText("192.168.1.9");
             return o;
         }},
    };
    // Owns its entries, so the objects made with new below are deleted with the list.
    SyncOptionList sent(true);
    for (const auto& c : cases) {
        ISyncOption* option = c.make();
        EXPECT_EQ(c.code, option->optionId());
        // size() has to match the bytes really written: a reader steps from record to record by
        // the announced length, and a wrong one would spoil whatever follows.
        EXPECT_EQ(option->size(), static_cast<int32_t>(written(*option).size())) << "code " << c.code;
        sent.push(option);
        // The factory's object belongs to the caller, hence the unique_ptr. It is created empty
        // and serves only to check that the code leads to a class with the same id.
        std::unique_ptr<ISyncOption> fresh(PacketAnalyzer::createSyncOption(c.code));
        ASSERT_NE(nullptr, fresh) << "code " << c.code;
        EXPECT_EQ(c.code, fresh->optionId());
    }
    Hello hello(written(sent));
    SyncOptionList received(true);
    ASSERT_TRUE(PacketAnalyzer::readSyncOptions(hello.packet, received));
    // Has to stop the test on a mismatch, since the loop below uses the same index in both lists.
    ASSERT_EQ(sent.count(), received.count());
    for (int32_t i = 0; i < sent.count(); ++i) {
        // Comparing the written bytes covers the options alike without needing getters for their
        // fields.
        EXPECT_EQ(written(*sent.at(i)), written(*received.at(i))) << "code " << sent.at(i)->optionId();
    }
    // The gaps in the numbering and the values just outside it, 0 and 35, give null instead of a
    // placeholder object.
    for (int32_t code : {0, 3, 6, 7, 8, 9, 10, 11, 12, 35}) {
        EXPECT_EQ(nullptr, PacketAnalyzer::createSyncOption(code)) << code;
    }
}

// Listed codes map to themselves and others to 0. The cases take both ends, 1 and 34, the gap at
// 3, the first value past the end, and 200, which is negative as a signed byte.
TEST(SyncOptionTest, OptionCodeBytes) {
    EXPECT_EQ(1, syncOptionCode(1));
    EXPECT_EQ(34, syncOptionCode(34));
    EXPECT_EQ(0, syncOptionCode(3));
    EXPECT_EQ(0, syncOptionCode(35));
    EXPECT_EQ(0, syncOptionCode(200));
    EXPECT_EQ(0, syncOptionCode(0));
}

// The check is membership, not a range: 2 reads as 0 although 3 is listed, and so does 9999.
TEST(SyncOptionTest, ProductCodesOutsideTheListReadAsZero) {
    EXPECT_EQ(204u, productCode(204));
    EXPECT_EQ(3u, productCode(3));
    EXPECT_EQ(4216u, productCode(4216));
    EXPECT_EQ(0u, productCode(9999));
    EXPECT_EQ(0u, productCode(2));
}

/*
 * Checks what sets the product editions apart. Oem objects are made by OemFactory from an edition
 * code, and most tests loop over the full list of codes, comparing each edition with a common
 * value and a few named exceptions. DIVEZ11 is the reference that the switch table is written
 * against. The remaining tests cover the lookup from brand word to code and the static
 * SetupDefaults, which the factory changes as a side effect of create().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appdata/SetupDefaults.h"
#include "basekit/Exception.h"
#include "oem/OemCode.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"

namespace {
// The loops below cover just the codes listed here, so a new edition stays untested until it is
// added.
const int32_t allCodes[] = {kOemDIVEZ11,   kOemROROR12,       kOemSPRUCE,       kOemHAZEL,         kOemMAPLE,
                            kOemLARCH,     kOemROWAN,         kOemCEDAR,        kOemALDER,         kOemBIRCH,
                            kOemROWANPlus, kOemDIVEZ11Poplar, kOemDIVEZ11_Oakt, kOemDIVEZ11_Willow};
// These editions carry their own product and program names. ROROR12 and the DIVEZ11 variants are
// left out because they share the common ones.
const std::set<int32_t> customerCodes = {kOemSPRUCE, kOemHAZEL, kOemMAPLE, kOemLARCH,    kOemROWAN,
                                         kOemCEDAR,  kOemALDER, kOemBIRCH, kOemROWANPlus};

// The factory lives only for this call, so the returned edition must not depend on it. EXPECT_TRUE
// does not stop the test: a null result is reported here and then still handed to the caller.
std::unique_ptr<Oem> edition(int32_t code) {
    OemFactory factory;
    std::unique_ptr<Oem> oem = factory.create(code);
    EXPECT_TRUE(oem) << code;
    return oem;
}

// A switch, its value in the reference edition, and the editions whose value is the other one.
struct SwitchCase {
    const char* name;
    std::function<bool(const Oem&)> get;
    bool reference;
    std::set<int32_t> differing;
};

// Each code of allCodes except kOemDIVEZ11. It has to stay defined above switchCases, which copies
// it during static initialisation, and that runs from top to bottom within a file.
const std::set<int32_t> allButReference = {
    kOemROROR12, kOemSPRUCE, kOemHAZEL,     kOemMAPLE,         kOemLARCH,        kOemROWAN,         kOemCEDAR,
    kOemALDER,   kOemBIRCH,  kOemROWANPlus, kOemDIVEZ11Poplar, kOemDIVEZ11_Oakt, kOemDIVEZ11_Willow};
// The customer editions plus ROROR12; only DIVEZ11 and its three variants keep the alternative
// tree bar.
const std::set<int32_t> withoutTreeBar = {kOemROROR12, kOemSPRUCE,    kOemHAZEL, kOemMAPLE, kOemLARCH,
                                          kOemROWAN,   kOemROWANPlus, kOemCEDAR, kOemALDER, kOemBIRCH};

// Expands to two initialisers, the method's name as text and a lambda calling it, which fill the
// first two members of SwitchCase. The name in a failure message therefore cannot drift from the
// method called.
#define SWITCH(op) #op, [](const Oem& o) { return o.op(); }

// A row reads as a rule with exceptions: hasGpsPanel is true everywhere but in LARCH, while
// usesEncryptedFolder is false everywhere but in DIVEZ11_Oakt. An empty set means that the
// editions agree.
const SwitchCase switchCases[] = {
    {SWITCH(switch19), true, {}},
    {SWITCH(switch20), true, {}},
    {SWITCH(switch21), true, {}},
    {SWITCH(isDragDroppable), true, {kOemLARCH, kOemBIRCH}},
    {SWITCH(hasGSensorEvents), true, {kOemLARCH}},
    {SWITCH(hasGpsPanel), true, {kOemLARCH}},
    {SWITCH(hasTextInPanel), true, {kOemBIRCH}},
    {SWITCH(supportsEventCallback), true, {kOemBIRCH}},
    {SWITCH(hasPtzControl), true, {kOemBIRCH}},
    {SWITCH(hasMp4Backup), true, {kOemBIRCH}},
    {SWITCH(hasAviBackup), true, {kOemBIRCH}},
    {SWITCH(hasAlternativeTreeBar), true, withoutTreeBar},
    {SWITCH(showsMotionStayStatus), false, {kOemDIVEZ11Poplar}},
    {SWITCH(showsSabotageStatus), false, {kOemDIVEZ11Poplar}},
    {SWITCH(usesEncryptedFolder), false, {kOemDIVEZ11_Oakt}},
    {SWITCH(offersSdbSetupFiles), false, {kOemLARCH}},
    {SWITCH(hasDigitalZoom), true, {kOemBIRCH}},
    {SWITCH(hasLogout), false, {}},
    {SWITCH(usesSequenceGroups), true, allButReference},
    {SWITCH(hasSiteGroups), true,
     [] {
         // Starts from the full set and takes LARCH out again, so site groups are expected in
         // DIVEZ11 and LARCH alone.
         std::set<int32_t> s = allButReference;
         s.erase(kOemLARCH);
         return s;
     }()},
    {SWITCH(usesFavoriteGroups), true, {}},
    {SWITCH(hasTreeFontSizeOption), false, {kOemLARCH}},
    {SWITCH(hasShowAddressOption), false, {kOemLARCH}},
    {SWITCH(hasHardwareAcceleration), false, {kOemLARCH}},
};
} // namespace

TEST(EditionsTest, SwitchesFollowTheEditionTable) {
    for (int32_t code : allCodes) {
        std::unique_ptr<Oem> oem = edition(code);
        for (const SwitchCase& c : switchCases) {
            // Being listed flips the reference value. For hasTreeFontSizeOption the reference is
            // false, so LARCH must answer true and the rest false.
            const bool expected = c.differing.count(code) ? !c.reference : c.reference;
            EXPECT_EQ(c.get(*oem), expected) << c.name << " of edition " << code;
        }
    }
}

TEST(EditionsTest, FilesPortsAndSpeeds) {
    for (int32_t code : allCodes) {
        std::unique_ptr<Oem> oem = edition(code);
        EXPECT_STREQ(oem->setupDbFileName(), L"setup.db");
        EXPECT_STREQ(oem->appDbFileName(), L"app.db");
        // The user database shares its file name with the application database.
        EXPECT_STREQ(oem->userDbFileName(), L"app.db");
        EXPECT_STREQ(oem->systemLogFileName(), L"system.log");
        EXPECT_STREQ(oem->debugLogFileName(), L"debugex.log");
        EXPECT_STREQ(oem->callbackLogFileName(), L"callback.log");
        EXPECT_STREQ(oem->backupFileExtension(), L"strg");
        EXPECT_STREQ(oem->extraText(), L"");
        EXPECT_EQ(oem->defaultLivePort(), 10101);
        EXPECT_EQ(oem->defaultPlaybackPort(), 10102);
        EXPECT_EQ(oem->defaultSetupPort(), 10103);
        EXPECT_EQ(oem->defaultCallbackPort(), 10110);
        // BIRCH doubles the top playback speed, and DIVEZ11_Willow in the next check has its own
        // default user name; the other values here are common to the editions.
        EXPECT_EQ(oem->maxPlaybackSpeed(), code == kOemBIRCH ? 64 : 32) << code;
        EXPECT_STREQ(oem->defaultUserName(), code == kOemDIVEZ11_Willow ? L"admin" : L"Administrator")
            << code;
    }
}

TEST(EditionsTest, ProductAndProgramNames) {
    std::set<std::wstring> customerNames;
    for (int32_t code : allCodes) {
        std::unique_ptr<Oem> oem = edition(code);
        // Copying into std::wstring makes the comparisons below go by content; comparing the
        // returned pointers would only compare addresses.
        const std::wstring name = oem->productName();
        const std::wstring exe = oem->exeFileName();
        const std::wstring callback = oem->callbackExeFileName();
        if (customerCodes.count(code)) {
            EXPECT_NE(name, L"QUVEL") << code;
            EXPECT_FALSE(name.empty());
            EXPECT_NE(exe, L"Zezoz2.exe");
            EXPECT_NE(callback, L"QuvelCallback2.exe");
            // insert() reports false in second when the name is already in the set, which catches
            // two customer editions with the same product name.
            EXPECT_TRUE(customerNames.insert(name).second) << "shared product name";
        } else {
            EXPECT_EQ(name, L"QUVEL") << code;
            EXPECT_EQ(exe, L"Zezoz2.exe");
            EXPECT_EQ(callback, L"QuvelCallback2.exe");
        }
        const std::wstring description = oem->productDescription();
        // BIRCH has no description at all and SPRUCE must have one of its own, so a plain "not the
        // common text" check would not be enough for SPRUCE.
        if (code == kOemBIRCH) {
            EXPECT_EQ(description, L"");
        } else if (code == kOemSPRUCE) {
            EXPECT_NE(description, L"Network Monitoring Software");
            EXPECT_FALSE(description.empty());
        } else {
            EXPECT_EQ(description, L"Network Monitoring Software") << code;
        }
    }
}

TEST(EditionsTest, FillUserNamesReplacesTheArray) {
    for (int32_t code : allCodes) {
        // The entry left in the array shows that fillUserNames() replaces the contents; if it
        // appended, the comparison would fail.
        std::vector<std::wstring> names = {L"left over"};
        edition(code)->fillUserNames(names);
        std::vector<std::wstring> expected = {L"Administrator", L"Admin", L"User"};
        // The reference edition lists both "User" and "user", so names that differ only in case
        // are kept apart.
        if (code == kOemDIVEZ11) {
            expected.push_back(L"user");
        } else if (code == kOemLARCH) {
            expected = {L"Administrator"};
        } else if (code == kOemBIRCH || code == kOemDIVEZ11_Willow) {
            expected = {L"admin"};
        }
        EXPECT_EQ(names, expected) << code;
    }
}

TEST(EditionsTest, PasswordRule) {
    std::unique_ptr<Oem> birch = edition(kOemBIRCH);
    struct Case {
        const wchar_t* password;
        bool valid;
    };
    // BIRCH wants at least eight characters, among them an ASCII letter and a digit, and none of ~
    // # & < > ` { }. The rows isolate one rule at a time: "abcdef1" is one character short, while
    // "abcdefg1~" fails only through the tilde. The accented row has eight characters and a digit
    // and fails only for want of an ASCII letter.
    const Case cases[] = {
        {L"abcdefg1", true},
        {L"1234567A", true},
        {L"pass word 9", true},
        {L"abcdefgh", false},
        {L"12345678", false},
        {L"abcdef1", false},
        {L"abcdefg1~", false},
        {L"abc#defg1", false},
        {L"ab&cdefg1", false},
        {L"ab<cdefg1", false},
        {L"ab>cdefg1", false},
        {L"ab`cdefg1", false},
        {L"ab{cdefg1", false},
        {L"ab}cdefg1", false},
        {L"", false},
        {L"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e91", false}, // letters outside ASCII do not count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(birch->isValidPassword(c.password), c.valid) << std::wstring(c.password).size();
    }
    for (int32_t code : allCodes) {
        if (code != kOemBIRCH) {
            // Other editions set no rule, so even the empty password passes.
            EXPECT_TRUE(edition(code)->isValidPassword(L"")) << code;
            EXPECT_TRUE(edition(code)->isValidPassword(L"~#"));
        }
    }
}

TEST(EditionsTest, BrandWordsSelectCodes) {
    struct Case {
        const wchar_t* word;
        int32_t code;
    };
    // Words match without regard to case but only as a whole: "ROWANP" is not taken for ROWAN or
    // ROWANPlus, and one trailing blank is enough to miss. No match answers 0.
    const Case cases[] = {
        {L"DIVEZ11", 257},
        {L"ROROR12", 258},
        {L"SPRUCE", 259},
        {L"HAZEL", 260},
        {L"maple", 261},
        {L"LARCH", 262},
        {L"ROWAN", 263},
        {L"CEDAR", 264},
        {L"ALDER", 265},
        {L"BIRCH", 266},
        {L"ROWANPlus", 267},
        {L"rowanplus", 267},
        {L"DIVEZ11Poplar", 268},
        {L"DIVEZ11_Oakt", 269},
        {L"divez11_willow", 270},
        {L"ROWANP", 0},
        {L"DIVEZ", 0},
        {L"DIVEZ11 ", 0},
        {L"", 0},
        {L"OAKT", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oemCodeOf(c.word), c.code) << std::wstring(c.word).size();
        if (c.code) {
            // Valid codes share the high byte 0x01, running from 257 = 0x101 to 270 = 0x10E.
            EXPECT_EQ(c.code & 0xFF00, 0x100);
        }
    }
}


TEST(EditionsTest, FactorySetsEditionDependentSettingsDefaults) {
    OemFactory factory;
    EXPECT_EQ(factory.create(0), nullptr);
    // 0x10F is 271, one above the highest edition code.
    EXPECT_EQ(factory.create(0x10F), nullptr);
    // The returned edition is dropped at once; what counts is the static defaults, which outlive
    // it. The MAPLE call after it shows that each create() sets the values anew, so nothing of
    // LARCH is left behind.
    factory.create(kOemLARCH);
    EXPECT_EQ(SetupDefaults::language(), 1041);
    EXPECT_EQ(SetupDefaults::dateFormat(), 2);
    EXPECT_EQ(SetupDefaults::timeFormat(), 1);
    EXPECT_FALSE(SetupDefaults::sitePanelVisible());
    factory.create(kOemMAPLE);
    EXPECT_EQ(SetupDefaults::language(), 1033);
    EXPECT_EQ(SetupDefaults::dateFormat(), 0);
    EXPECT_EQ(SetupDefaults::timeFormat(), 0);
    EXPECT_TRUE(SetupDefaults::sitePanelVisible());
    // The site panel starts hidden again for the reference edition, right after MAPLE had switched
    // it on.
    factory.create(kOemDIVEZ11);
    EXPECT_FALSE(SetupDefaults::sitePanelVisible());
}

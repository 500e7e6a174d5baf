/*
 * Checks how OemIdentifier turns a theme folder into an edition: init() reads the theme, looks up
 * its brand word and has the given factory make the matching Oem. The identifier is a single
 * shared instance, so its state passes from one test to the next, and each test ends with
 * release() to clear it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "basekit/Exception.h"
#include "oem/OemCode.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

namespace {
// The brand goes into the XML unescaped, so it must not contain quotes, ampersands or angle
// brackets.
std::wstring themeWithBrand(const TempDir& dir, const std::string& brand) {
    std::ofstream(dir.file("Lnf.xml")) << "<lnf oem=\"" << brand << "\" version=\"1\"><constants/><colors/>"
                                       << "<layouts/><images/><imageLists/></lnf>";
    return platform::sys::utf8ToWide(dir.path());
}
} // namespace

TEST(OemIdentifierTest, TheThemesBrandWordSelectsTheEditionAndTheThemeIsKept) {
    OemFactory factory;
    const struct {
        const char* brand;
        int32_t code;
    } cases[] = {{"maple", 261}, {"ROWANPlus", 267}, {"DIVEZ11", 257}, {"Divez11_Oakt", kOemDIVEZ11_Oakt}};
    OemIdentifier* identifier = OemIdentifier::getInstance();
    EXPECT_EQ(identifier, OemIdentifier::getInstance());
    for (const auto& c : cases) {
        TempDir dir;
        // init() is repeated without a release() between the rounds, so each new theme has to
        // replace the theme, code and edition of the round before.
        identifier->init(factory, themeWithBrand(dir, c.brand));
        ASSERT_NE(identifier->getLnf(), nullptr);
        // The theme keeps the brand as it was spelled, while the lookup ignores case: "maple"
        // stays "maple" and still selects 261.
        EXPECT_EQ(identifier->getLnf()->getBrand(), c.brand);
        EXPECT_EQ(identifier->getCode(), c.code) << c.brand;
        EXPECT_NE(identifier->getOem(), nullptr);
    }
    identifier->release();
    EXPECT_EQ(identifier->getCode(), 0);
    EXPECT_EQ(identifier->getOem(), nullptr);
    EXPECT_EQ(identifier->getLnf(), nullptr);
}

TEST(OemIdentifierTest, UnknownBrandRaisesOemUndefinedKeepingCodeAndNewTheme) {
    OemFactory factory;
    OemIdentifier* identifier = OemIdentifier::getInstance();
    TempDir known;
    // A known edition is set first, so that the code checked after the failure can be told from a
    // cleared one.
    identifier->init(factory, themeWithBrand(known, "Divez11_Oakt"));
    ASSERT_TRUE(identifier->getOem()->usesEncryptedFolder());
    TempDir unknown;
    try {
        identifier->init(factory, themeWithBrand(unknown, "ROWANP"));
        FAIL() << "unknown brand word accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getMessage(), "OEM undefined");
        EXPECT_STREQ(e.getClassName(), "Exception");
        // File and line are fixed values carried by the exception, and they are compared exactly.
        EXPECT_STREQ(e.getFile(), ".\\oem\\OemIdentifier");
        EXPECT_EQ(e.getLine(), 90);
        EXPECT_EQ(e.getCode(), 0);
    }
    // The failed init() leaves a mixed state: the code still belongs to the earlier edition, but
    // the theme is already the new one. A caller that catches the exception must not assume that
    // the two agree.
    EXPECT_EQ(identifier->getCode(), kOemDIVEZ11_Oakt);
    ASSERT_NE(identifier->getLnf(), nullptr);
    EXPECT_EQ(identifier->getLnf()->getBrand(), "ROWANP");
    identifier->release();
}

TEST(OemIdentifierTest, AnUnreadableThemeThrowsAndNoEditionIsMade) {
    OemFactory factory;
    TempDir empty;
    EXPECT_THROW(OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(empty.path())), Exception);
    // This relies on the earlier tests having released the shared instance; an edition left over
    // from them could hide the result.
    EXPECT_EQ(OemIdentifier::getInstance()->getOem(), nullptr);
    OemIdentifier::getInstance()->release();
}

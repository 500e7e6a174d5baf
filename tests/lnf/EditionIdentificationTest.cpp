/*
 * Runs identifyEdition on small theme folders written for the purpose and checks that the brand in
 * Lnf.xml sets the code and the Oem object of the OemIdentifier singleton. The singleton outlives
 * a single case, so each case overwrites the one before, and the first test releases it at its
 * end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "basekit/Exception.h"
#include "lnf/EditionIdentification.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

namespace {
std::wstring themeWithBrand(const TempDir& dir, const std::string& brand) {
    // The temporary stream closes with this statement, so the file is complete before the caller
    // reads it.
    std::ofstream(dir.file("Lnf.xml")) << "<lnf oem=\"" << brand << "\" version=\"1\"><constants/><colors/>"
                                       << "<layouts/><images/><imageLists/></lnf>";
    return platform::sys::utf8ToWide(dir.path());
}
} // namespace

TEST(EditionIdentificationTest, TheThemesBrandWordSelectsTheEdition) {
    OemFactory factory;
    const struct {
        const char* brand;
        int32_t code;
    } cases[] = {{"maple", 261}, {"ROWANPlus", 267}, {"DIVEZ11", 257}};
    for (const auto& c : cases) {
        TempDir dir;
        const auto lnf = identifyEdition(factory, themeWithBrand(dir, c.brand));
        ASSERT_NE(lnf, nullptr);
        EXPECT_EQ(lnf->getBrand(), c.brand);
        EXPECT_EQ(OemIdentifier::getInstance()->getCode(), c.code) << c.brand;
        EXPECT_NE(OemIdentifier::getInstance()->getOem(), nullptr);
    }
    OemIdentifier::getInstance()->release();
}

TEST(EditionIdentificationTest, UnknownBrandsAndUnreadableThemesThrow) {
    OemFactory factory;
    TempDir unknown;
    try {
        // "ROWANP" is only the beginning of the accepted "ROWANPlus", so a partial brand must not
        // match.
        identifyEdition(factory, themeWithBrand(unknown, "ROWANP"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.getMessage(), "OEM undefined");
    }
    TempDir empty;
    EXPECT_THROW(identifyEdition(factory, platform::sys::utf8ToWide(empty.path())), Exception);
}

/*
 * Checks the numbered text properties of a CRuzovure session: their defaults, the values read from
 * Ruzovure.conf in the folder given to the constructor, and the effect of SetProperty. The file is
 * read during construction, so tests write it first. A property has two sides, the stored text
 * that GetProperty returns and the setting that the protocol or transport object uses, and the
 * tests show where these differ.
 */
#include "CRuzovure.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Turns null into "(none)", so a missing property can be told from one holding empty text.
std::u16string PropertyText(CRuzovure& session, int32_t id) {
    const char16_t* text = session.GetProperty(id);
    return text ? std::u16string(text) : u"(none)";
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Configuration(const std::string& settings) {
    return "<?xml version=\"1.0\"?>\r\n<Configuration>\r\n" + settings + "</Configuration>\r\n";
}

std::string Setting(const std::string& key, const std::string& value) {
    return "\t<Setting>\r\n\t\t<Key>" + key + "</Key>\r\n\t\t<Value>" + value + "</Value>\r\n\t</Setting>\r\n";
}

TEST(PropertiesTest, DefaultsWithoutAFile) {
    TempDir folder;
    CRuzovure session(folder.path());
    const std::u16string expected[] = {u"10000", u"30000", u"CMS", u"2", u"10000", u"0", u"60000", u"5000"};
    // Ids start at 1 and the array at 0, hence id - 1.
    for (int32_t id = 1; id <= 8; ++id)
        EXPECT_EQ(expected[id - 1], PropertyText(session, id)) << id;
    EXPECT_EQ(nullptr, session.GetProperty(9));
    EXPECT_EQ(nullptr, session.GetProperty(0));
    // An id never set is ignored.
    session.SetProperty(9, u"x");
    EXPECT_EQ(nullptr, session.GetProperty(9));
}

struct FileCase {
    const char* name;
    std::string file;
    int32_t id;
    std::u16string expected;
};

class ConfigurationFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ConfigurationFileTest, ReadsTheSettings) {
    TempDir folder;
    WriteFile(folder.file("Ruzovure.conf"), GetParam().file);
    CRuzovure session(folder.path());
    EXPECT_EQ(GetParam().expected, PropertyText(session, GetParam().id));
}

// A later entry for the same id wins, and broken XML or another root element leaves the defaults.
// The id comes from the Key element, not the attribute: an empty Key gives id 0. A missing Value
// stores empty text in place of "CMS". Text after a zero byte does not spoil the file.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigurationFileTest,
    ::testing::Values(
        FileCase{"NewId", Configuration(Setting("9", "abc")), 9, u"abc"},
        FileCase{"Override", Configuration(Setting("1", "5000") + Setting("3", "NVR")), 3, u"NVR"},
        FileCase{"LaterWins", Configuration(Setting("7", "100") + Setting("7", "200")), 7, u"200"},
        FileCase{"NotXml", "<Configuration><Setting>", 1, u"10000"},
        FileCase{"OtherRoot", "<Settings><Setting><Key>1</Key><Value>5</Value></Setting></Settings>", 1, u"10000"},
        FileCase{"KeyAsAttribute", Configuration("<Setting key=\"3\"><Key/><Value>NVR</Value></Setting>"), 0,
                 u"NVR"},
        FileCase{"NoValue", Configuration("<Setting><Key>3</Key><Other>x</Other></Setting>"), 3, u""},
        FileCase{"TextAfterZeroByte", Configuration(Setting("3", "NVR")) + std::string(1, '\0') + "garbage", 3,
                 u"NVR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertiesTest, FileValuesTakeEffectAtTheirUse) {
    TempDir folder;
    WriteFile(folder.file("Ruzovure.conf"), Configuration(Setting("5", "3000") + Setting("6", "1")));
    CRuzovure session(folder.path());
    EXPECT_EQ(u"3000", PropertyText(session, 5));
    // Loading the file changed the stored text alone; the protocol object still has its own
    // values.
    EXPECT_EQ(10000u, session.Protocol().GetKeepAliveInterval());
    EXPECT_EQ(0, session.Protocol().GetFieldType());
    // Sets the text that is already stored. SetProperty must pass it on all the same; skipping
    // unchanged values would leave the interval at 10000.
    session.SetProperty(5, u"3000");
    session.SetProperty(6, u"1");
    EXPECT_EQ(3000u, session.Protocol().GetKeepAliveInterval());
    EXPECT_EQ(1, session.Protocol().GetFieldType());
    session.SetProperty(4, u"1");
    EXPECT_EQ(1, session.Protocol().GetContentEncoding());
}

TEST(PropertiesTest, ResponseTimeOutAppliesAtOnceAndNeverBecomesZero) {
    TempDir folder;
    CRuzovure session(folder.path());
    session.SetProperty(2, u"1500");
    EXPECT_EQ(1500u, session.Transport().GetSendReceiveTimeout());
    EXPECT_EQ(1500u, session.Protocol().GetResponseTimeLimit());
    // The text is stored as given, but one that yields no positive number makes both time limits
    // fall back to 30000.
    for (const char16_t* text : {u"abc", u"0", u"-5"}) {
        session.SetProperty(2, text);
        EXPECT_EQ(text, PropertyText(session, 2));
        // Two units can be read even from u"0", whose second one is its terminator.
        EXPECT_EQ(30000u, session.Transport().GetSendReceiveTimeout()) << std::string(text, text + 2);
        EXPECT_EQ(30000u, session.Protocol().GetResponseTimeLimit());
    }
}

TEST(PropertiesTest, HandedOutTextsOutliveTheirReplacement) {
    TempDir folder;
    CRuzovure session(folder.path());
    // The raw pointer must stay readable after the property is replaced, so the session has to
    // keep the old text alive.
    const char16_t* before = session.GetProperty(3);
    session.SetProperty(3, u"NVR");
    EXPECT_EQ(std::u16string(u"CMS"), before);
    EXPECT_EQ(u"NVR", PropertyText(session, 3));
}

} // namespace

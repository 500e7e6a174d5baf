// The command lines of the programs opened on the second monitor, by setting and edition.
#include <gtest/gtest.h>

#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemFactory.h"
#include "zezoz2/SecondaryMonitorPrograms.h"

namespace {
using Arguments = std::vector<std::string>;

// One row of the table: a setting and an edition with the command line expected for them. The last
// three fields are compared only when starts is true, so the other rows leave them empty.
struct Case {
    int32_t setting;
    int32_t edition;
    bool starts;
    const wchar_t* program;
    Arguments arguments;
    bool takesPassword;
};
} // namespace

TEST(SecondaryMonitorProgramsTest, CommandLinesBySettingAndEdition) {
    const std::string user = "operator";
    // Settings outside 1 to 3 start nothing. 1 and 2 differ only in the /service switch, and 3
    // opens a program that gets neither a user nor a password. The BIRCH rows have no /window:max.
    const Case cases[] = {
        {0, kOemDIVEZ11, false, nullptr, {}, false},
        {4, kOemDIVEZ11, false, nullptr, {}, false},
        {-1, kOemBIRCH, false, nullptr, {}, false},
        {1, kOemDIVEZ11, true, L"Zezoz2.exe",
         {"/run:slave", "/service:live", "/user:operator", "/monitor:secondary", "/window:max"}, true},
        {2, kOemDIVEZ11, true, L"Zezoz2.exe",
         {"/run:slave", "/service:playback", "/user:operator", "/monitor:secondary", "/window:max"}, true},
        {3, kOemDIVEZ11, true, L"QuvelCallback2.exe", {"/monitor:secondary", "/window:max"}, false},
        {1, kOemBIRCH, true, L"BirchMonitor.exe", {"/run:slave", "/service:live", "/user:operator", "/monitor:secondary"},
         true},
        {2, kOemBIRCH, true, L"BirchMonitor.exe",
         {"/run:slave", "/service:playback", "/user:operator", "/monitor:secondary"}, true},
        {3, kOemBIRCH, true, L"BirchCallback.exe", {"/monitor:secondary"}, false},
    };
    OemFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " edition " << c.edition);
        const std::unique_ptr<Oem> edition = factory.create(c.edition);
        const auto line = SecondaryMonitorPrograms::commandLine(c.setting, *edition, c.edition, user);
        // Ends the test at the first row that differs. Past this point a line exists only where
        // starts is true, so the null program of the other rows is never compared.
        ASSERT_EQ(line.has_value(), c.starts);
        if (line) {
            EXPECT_EQ(line->program, c.program);
            EXPECT_EQ(line->arguments, c.arguments);
            EXPECT_EQ(line->takesPassword, c.takesPassword);
        }
    }
}

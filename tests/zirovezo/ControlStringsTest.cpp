#include <gtest/gtest.h>

#include "zirovezo/ControlStrings.h"
#include "zirovezo/LanguageIds.h"

TEST(ControlStrings, TextsByLanguage) {
    const std::wstring display = L"Due to the problem in display device, you can't run program.";
    struct Case {
        uint32_t languageId;
        uint32_t id;
        std::wstring text;
    };
    const Case cases[] = {
        {1033, 1000, L"OK"},
        {1033, 1002, display},
        {1031, 1001, L"Abbrechen"},          // German loads resource language 7
        {1043, 1006, L"Wachtwoord"},         // Dutch, 19
        {1030, 1004, L"Title"},              // Danish is English throughout
        {1029, 1002, display},               // Czech keeps the English display texts
        {1029, 1001, L"Storno"},
        {1042, 1000, L"확인"},
        {1035, 1000, L""},                   // Finnish has no block
        {1033, 1008, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controlString(c.id, c.languageId), c.text) << c.languageId << " " << c.id;
    }
    // Slovak is kept only as English, though a Slovak block exists.
    EXPECT_EQ(controlString(1001, normalizeLanguageId(1051)), L"Cancel");
}

/*
 * Gives the LanguageIdentifier singleton folders of small language files and checks the path and
 * description maps that scan fills, keyed by LANGID, and the string table that setLanguage loads.
 * Scanning alone leaves the table empty, so the first test relies on no language having been set
 * earlier in the process. Entries of earlier scans may still be in the maps, so the tests look up
 * single ids or compare sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lnf/LanguageIdentifier.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

// The identifier is a process-wide singleton: each test uses LANGIDs of its own.
namespace {
void writeLanguage(const TempDir& dir, const std::string& name, const std::string& id,
                   const std::string& text) {
    std::ofstream out(dir.file(name), std::ios::binary);
    // An empty id leaves out the whole entry, not just its value.
    if (!id.empty()) {
        out << "[IDS_LOCALE_ID]\n\"" << id << "\"\n";
    }
    out << "[IDS_LOCALE_DESCRIPTION]\n\"" << text << "\"\n[IDS_HELLO]\n\"" << text << " hello\"\n";
}

std::wstring wide(const std::string& text) {
    return platform::sys::utf8ToWide(text);
}
} // namespace

TEST(LanguageIdentifierTest, ScanListsLanguagesAndSetLanguageLoadsOrFallsBack) {
    TempDir dir;
    writeLanguage(dir, "English.lng", "0409", "English");
    writeLanguage(dir, "Korean.LNG", "0412", "Korean");
    // The content is a valid language, so only the extension keeps it out; "Korean.LNG" shows that
    // the extension's case does not matter.
    writeLanguage(dir, "notes.txt", "0411", "Japanese");
    LanguageIdentifier& languages = *LanguageIdentifier::getInstance();
    languages.scan(wide(dir.path()));

    // The id in the file is hexadecimal text: "0409" is 4 * 256 + 9 = 1033, and "0412" is 1042.
    EXPECT_EQ(languages.getDescriptions().at(1033), L"English");
    EXPECT_EQ(languages.getDescriptions().at(1042), L"Korean");
    EXPECT_EQ(languages.getPaths().at(1042), wide(dir.file("Korean.LNG")));
    EXPECT_EQ(languages.getDescriptions().count(1041), 0u);
    EXPECT_TRUE(languages.getTable().strings().empty());

    languages.setLanguage(1042);
    EXPECT_EQ(languages.getCurrentLanguage(), 1042);
    EXPECT_EQ(languages.getTable().getString("IDS_HELLO"), L"Korean hello");

    // A language without a file falls back to 1033.
    languages.setLanguage(1041);
    // The language reported is the one loaded, not the one requested. The fallback needs 1033 to
    // have been scanned, as it was above.
    EXPECT_EQ(languages.getCurrentLanguage(), 1033);
    EXPECT_EQ(languages.getTable().getString("IDS_HELLO"), L"English hello");
    EXPECT_EQ(languages.getTable().getString("IDS_NONE"), L"####");
}

TEST(LanguageIdentifierTest, FilesWithoutIdAndDuplicateIdsFollowTheListingOrder) {
    TempDir dir;
    writeLanguage(dir, "a.lng", "", "Nameless");
    writeLanguage(dir, "b.lng", "0405", "Czech one");
    writeLanguage(dir, "c.lng", "0405", "Czech two");
    LanguageIdentifier& languages = *LanguageIdentifier::getInstance();
    languages.scan(wide(dir.path()));
    // A file without an id is still listed, under key 0.
    EXPECT_EQ(languages.getDescriptions().at(0), L"Nameless");

    // The file listed later wins both maps.
    std::string last;
    // The order of a directory listing is unspecified, so the test lists the folder itself to
    // learn which file comes last instead of relying on the names.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name == "b.lng" || name == "c.lng") {
            last = name;
        }
    }
    EXPECT_EQ(languages.getPaths().at(1029), wide(dir.file(last)));
    EXPECT_EQ(languages.getDescriptions().at(1029), last == "b.lng" ? L"Czech one" : L"Czech two");
}

TEST(LanguageIdentifierTest, AMissingFolderAddsNothing) {
    TempDir dir;
    LanguageIdentifier& languages = *LanguageIdentifier::getInstance();
    // Counted beforehand because earlier tests may have filled the map; a missing folder must
    // neither throw nor clear it.
    const size_t before = languages.getPaths().size();
    languages.scan(wide(dir.file("absent")));
    EXPECT_EQ(languages.getPaths().size(), before);
}

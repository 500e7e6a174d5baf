/*
 * Checks how StringTable reads a language file, in which a key in brackets is followed by a quoted
 * value. The main test runs a table of small files through load() and compares the whole resulting
 * map. The others cover the length limit next to a surrogate pair, the "####" marker for unknown
 * keys, reloading, and file names that differ in case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "lnf/StringTable.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

namespace {
// Binary mode matters here: the cases contain their own "\r\n" and raw UTF-8 bytes, which must
// reach the parser unchanged.
std::wstring writeFile(const TempDir& dir, const std::string& name, const std::string& content) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << content;
    return platform::sys::utf8ToWide(path);
}

struct Case {
    // The expected map is compared as a whole, so an entry too many fails a case just as a missing
    // one does.
    const char* name;
    std::string content;
    std::map<std::string, std::wstring> expected;
};
} // namespace

TEST(StringTableTest, ReadsTheLanguageFileFormat) {
    const std::string longValue(600, 'x');
    // The pending key decides most rows. In the bracket case the line "see [note] here" is taken
    // as a key line, so note replaces IDS_A and receives "value". Once a key has its value,
    // further quoted lines are ignored until the next key. Inside an open quote, brackets and
    // semicolons are plain text.
    const Case cases[] = {
        {"plain pair", "[IDS_OK]\n\"OK\"\n", {{"IDS_OK", L"OK"}}},
        {"blanks and carriage returns",
         "  [IDS_A]  \r\n   \"  spaced  \"   \r\n",
         {{"IDS_A", L"  spaced  "}}},
        {"text around the quotes is ignored", "[K]\nvalue = \"inside\" trailing\n", {{"K", L"inside"}}},
        {"comments and empty lines", "; [IDS_X]\n\n[IDS_Y]\n; \"not a value\"\n\"y\"\n", {{"IDS_Y", L"y"}}},
        {"a bracket on a value line makes it a key line",
         "[IDS_A]\n\"see [note] here\"\n\"value\"\n",
         {{"note", L"value"}}},
        {"only the first value after a key", "[K]\n\"first\"\n\"second\"\n", {{"K", L"first"}}},
        {"a second key line replaces the pending key", "[A]\n[B]\n\"b\"\n", {{"B", L"b"}}},
        {"an open bracket alone does nothing", "[A]\n[broken\n\"a\"\n", {{"A", L"a"}}},
        {"text after the closing bracket is no value", "[A] \"x\"\n", {}},
        {"value over three lines", "[M]\n\"one  \n   two   \n  three\" rest\n", {{"M", L"one\ntwo\nthree"}}},
        {"continuation lines keep keys and comments as text",
         "[M]\n\"a\n[B]\n; c\nd\"\n",
         {{"M", L"a\n[B]\n; c\nd"}}},
        {"an unfinished value at the end is dropped",
         "[A]\n\"a\"\n[B]\n\"never closed\nmore\n",
         {{"A", L"a"}}},
        {"tabs are kept", "[T]\n\"\tx\t\"\n", {{"T", L"\tx\t"}}},
        {"UTF-8 text",
         "[IDS_LOCALE_DESCRIPTION]\n\"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\"\n",
         {{"IDS_LOCALE_DESCRIPTION", L"\uD55C\uAD6D\uC5B4"}}},
        {"a long value is cut at 511 units",
         "[L]\n\"" + longValue + "\"\n",
         {{"L", std::wstring(511, L'x')}}},
        {"a later value of a key replaces the earlier", "[K]\n\"1\"\n[K]\n\"2\"\n", {{"K", L"2"}}},
        {"keys are case-sensitive", "[k]\n\"lower\"\n[K]\n\"upper\"\n", {{"k", L"lower"}, {"K", L"upper"}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The file is overwritten for each case, while the table is new, so no entry can carry
        // over from the case before.
        StringTable table;
        table.load(writeFile(dir, "case.lng", c.content));
        EXPECT_EQ(table.strings(), c.expected) << c.name;
    }
}

TEST(StringTableTest, ValuesCutAtAPairOfSurrogatesKeepTheWholePair) {
    TempDir dir;
    // 510 letters, then a character outside the basic plane (two UTF-16 units).
    StringTable table;
    // With the pair the value has 510 + 2 = 512 units, one more than the 511 that are kept.
    // Cutting there would leave half a pair, so the whole character is dropped and 510 letters
    // remain.
    table.load(writeFile(dir, "pair.lng", "[P]\n\"" + std::string(510, 'a') + "\xF0\x9F\x98\x80\"\n"));
    EXPECT_EQ(table.getString("P"), std::wstring(510, L'a'));
}

TEST(StringTableTest, MissingKeysAndFilesAnswerTheMarker) {
    TempDir dir;
    StringTable table;
    table.load(writeFile(dir, "a.lng", "[IDS_A]\n\"a\"\n"));
    EXPECT_EQ(table.getString("IDS_A"), L"a");
    EXPECT_EQ(table.getString("IDS_B"), L"####");
    // Loading a missing file does not throw. It empties the table, so IDS_A, found a moment ago,
    // now answers the marker as well.
    table.load(platform::sys::utf8ToWide(dir.file("missing.lng")));
    EXPECT_TRUE(table.strings().empty());
    EXPECT_EQ(table.getString("IDS_A"), L"####");
}

TEST(StringTableTest, FileNamesMatchWithoutRegardToCase) {
    TempDir dir;
    writeFile(dir, "English.LNG", "[IDS_A]\n\"a\"\n");
    StringTable table;
    table.load(platform::sys::utf8ToWide(dir.file("english.lng")));
    EXPECT_EQ(table.getString("IDS_A"), L"a");
}

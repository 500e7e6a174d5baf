/*
 * Feeds well-formed and broken texts to the JSON reader and whole descriptors to the group file
 * reader, then compares what comes out. The reader is lenient about single values but gives up a
 * text whose structure is broken, after which even members before the error read as empty. The
 * descriptor tests cover which fields are required, how the section number is converted, and which
 * files are refused.
 */
#include "vazava/StorageGroupFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vazava/JsonNode.h"

namespace {

const char* const Guid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

// Puts the given text behind three fixed members, so it must be one or more complete members
// without a comma at either end, such as "Other":1 in JSON form.
std::string descriptor(const std::string& members) {
    return std::string("{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"") + Guid + "\"," + members +
           "}";
}

} // namespace

// An expected empty text stands for an empty value, an array or a text refused as a whole: the
// trailing comma after "b" loses "a" too. An unquoted name is cut by one character at each end, so
// Magic is found as "agi". Of two members with the same name the first counts.
TEST(JsonNodeTest, TextsOfMembers) {
    struct Case {
        const char* json;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"{\"a\":\"x\\u00e9\"}", "a", "x\xE9"},
        {"{\"a\":\"\\x41\\101\\q\\\\\\\"\"}", "a", "AAq\\\""},
        {"{\"a\" : 12 ,\n\t\"b\":true}", "b", "true"},
        {"{\"a\":True}", "a", "null"},
        {"{\"a\":null}", "a", "null"},
        {"{\"a\":,\"b\":1}", "a", ""},
        {"{\"a\":[1,2]}", "a", ""},
        {"{\"a\":1e5.0}", "a", "null"},
        {"{\"a\":0x1F}", "a", "0x1F"},
        {"{\"a\":1,\"a\":2}", "a", "1"},
        {"{Magic:1}", "agi", "1"},
        {"# comment\n{\"a\"://x\n3}", "a", "3"},
        {"{\"a\":/* c */4}", "a", "4"},
        {"{\"a\":1,\"b\":2,}", "a", ""},
        {"\xEF\xBB\xBF{\"a\":1}", "a", ""},
        {"{\"a\":1,\xC3\"b\":2}", "a", ""},
        {"{\"a\":\"\\", "a", ""},
        {"{\"\":5}", "", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonNode::parse(c.json).childText(c.name), c.text);
    }
}

// A lone sign or point passes, and so does "1e+", while "1e" does not. A leading zero means octal
// digits, so 017 passes and 08 fails. Hexadecimal needs a small x.
TEST(JsonNodeTest, NumberSyntax) {
    for (const char* valid : {"0", "+", "-", ".", "1e+", "0.5", "017", "0x", "0xfF", "0e5", "12.5e-3"}) {
        EXPECT_TRUE(JsonNode::isValidNumber(valid)) << valid;
    }
    for (const char* invalid : {"", "1e", "1.2.3", "1e5.0", "0X1", "08", "0e", "a1", "1a"}) {
        EXPECT_FALSE(JsonNode::isValidNumber(invalid)) << invalid;
    }
}

TEST(JsonNodeTest, ArrayTexts) {
    std::vector<std::string> texts;
    JsonNode::parse("{\"f\":[\"C:\\\\a.strg\", 7, ,\"b\"]}").childTexts("f", texts);
    // The gap between two commas keeps its place as an empty text, so the array has four entries.
    EXPECT_EQ(texts, (std::vector<std::string>{"C:\\a.strg", "7", "", "b"}));
    // The vector still holds the four texts here, so this also checks that a member that is no
    // array empties it.
    JsonNode::parse("{\"f\":\"one\"}").childTexts("f", texts);
    EXPECT_TRUE(texts.empty());
    JsonNode::parse("{\"f\":[\"a\", \"b\":1]}").childTexts("f", texts);
    EXPECT_TRUE(texts.empty());
}

TEST(StorageGroupFileTest, Validation) {
    struct Case {
        std::string text;
        bool valid;
        int32_t section;
    };
    // The section number is read from the leading digits, so "12abc" gives 12, and a value too
    // large either way stops at the 32-bit limit. The lower limit is written as a subtraction
    // because 2147483648 does not fit an int.
    const Case cases[] = {
        {descriptor("\"LastRecordingSectionID\":12"), true, 12},
        {descriptor("\"LastRecordingSectionID\":\"12abc\""), true, 12},
        {descriptor("\"LastRecordingSectionID\":99999999999"), true, 2147483647},
        {descriptor("\"LastRecordingSectionID\":-99999999999"), true, -2147483647 - 1},
        {descriptor("\"LastRecordingSectionID\":\"\""), false, 0},
        {descriptor("\"Other\":1"), false, 0},
        {"{\"Magic\":\"storageGroupFile\",\"Version\":1,\"RepositoryID\":\"x\",\"LastRecordingSectionID\":1}", false, 0},
        {"{\"Magic\":\"StorageGroupFile\",\"Version\":[1],\"RepositoryID\":\"x\",\"LastRecordingSectionID\":1}", false, 0},
        {"{\"Magic\":\"StorageGroupFile\",\"Version\":zz,\"RepositoryID\":\"x\",\"LastRecordingSectionID\":1}", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh object for each case keeps the section of one from showing up in the next.
        StorageGroupFile file;
        EXPECT_EQ(file.readText(c.text), c.valid);
        if (c.valid) {
            EXPECT_EQ(file.lastRecordingSectionID(), c.section);
        }
    }
}

TEST(StorageGroupFileTest, ReadsAFileAndRefusesMissingOrOversizedOnes) {
    TempDir dir;
    const std::string path = dir.file("group.strgx");
    {
        // The stream closes at the end of this block, so the text is in the file before it is
        // read. Binary mode keeps the line ends as written.
        std::ofstream out(path, std::ios::binary);
        out << "{\r\n\t\"Magic\" : \"StorageGroupFile\",\r\n\t\"Version\" : \"1.0\",\r\n\t\"RepositoryID\" : \"" << Guid
            << "\",\r\n\t\"LastStorageID\" : \"" << Guid
            << "\",\r\n\t\"LastRecordingSectionID\" : 7,\r\n\t\"StorageFiles\" : [ \"a.strg\", \"sub\\\\b.strg\" ]\r\n}\r\n";
    }
    StorageGroupFile file;
    ASSERT_TRUE(file.read(path));
    EXPECT_EQ(file.version(), "1.0");
    EXPECT_EQ(file.lastRecordingSectionID(), 7);
    EXPECT_TRUE(file.repositoryID().equals(UniqueID(Guid)));
    EXPECT_TRUE(file.lastStorageID().equals(UniqueID(Guid)));
    EXPECT_EQ(file.storageFiles(), (std::vector<std::string>{"a.strg", "sub\\b.strg"}));
    file.close();

    EXPECT_FALSE(file.read(dir.file("missing.strgx")));
    const std::string large = dir.file("large.strgx");
    {
        std::ofstream out(large, std::ios::binary);
        // The descriptor is of a form accepted above. The MaxSize spaces behind it take the file
        // past the limit, so its size is what gets it refused.
        out << descriptor("\"LastRecordingSectionID\":1") << std::string(StorageGroupFile::MaxSize, ' ');
    }
    EXPECT_FALSE(file.read(large));
}

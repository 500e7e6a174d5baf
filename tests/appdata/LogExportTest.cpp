// The export writer of both log viewers: n columns, the CSV fields, and failures that leave no partial file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <vector>

#include "appdata/LogExport.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// The UTF-8 byte order mark, which both writers put at the start of the file.
const std::string kBom = "\xEF\xBB\xBF";

LogExport threeColumns() {
    // In each pair the first number is the width of the heading and the second that of the rows.
    // Zero means no padding, and longer text is not cut.
    LogExport log({{6, 4}, {3, 5}, {0, 0}}, L"|");
    log.headings = {L"One", L"Two", L"Three"};
    log.rows = {{L"a", L"b", L"c"}, {L"=1+1", L"x,\"y\"", L"line\r\nbreak"}, {L"+", L"-2", L"@home"}};
    return log;
}

// The files of the folder besides the ones named.
std::vector<std::string> leftovers(const TempDir& dir, const std::set<std::string>& expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (!expected.count(entry.path().filename().string())) {
            others.push_back(entry.path().filename().string());
        }
    }
    return others;
}

TEST(LogExportTest, TextPadsEachColumnToItsWidthsAndNumbersTheRows) {
    TempDir dir;
    std::string failure;
    ASSERT_TRUE(threeColumns().writeText(dir.file("log.txt"), failure)) << failure;
    const std::string equals(129, '=');
    // Row numbers take four places and a space, so the heading starts with five spaces. "One" is
    // padded to 6 and "a" to 4; "=1+1" fills its 4 exactly.
    EXPECT_EQ(readFileText(dir.file("log.txt")),
              kBom + equals + "\r\n" + "     One   |Two|Three\r\n" + std::string(129, '-') + "\r\n" +
                  "   1 a   |b    |c\r\n" + "   2 =1+1|x,\"y\"|line\r\nbreak\r\n" + "   3 +   |-2   |@home\r\n" +
                  equals + "\r\n");
}

TEST(LogExportTest, CsvQuotesByTheRulesAndDefusesFormulas) {
    TempDir dir;
    std::string failure;
    ASSERT_TRUE(threeColumns().writeCsv(dir.file("log.csv"), failure)) << failure;
    // A leading =, +, - or @ gets an apostrophe, so that a spreadsheet takes the field as text.
    // Commas, quotes and line breaks put the field in quotes, with inner quotes doubled: x,"y"
    // becomes "x,""y""".
    EXPECT_EQ(readFileText(dir.file("log.csv")), kBom + "One,Two,Three\r\n" + "a,b,c\r\n" +
                                                     "'=1+1,\"x,\"\"y\"\"\",\"line\r\nbreak\"\r\n" +
                                                     "'+,'-2,'@home\r\n");
    // An empty log writes the headings alone.
    LogExport empty({{20, 20}}, L" ");
    empty.headings = {L"Type"};
    ASSERT_TRUE(empty.writeCsv(dir.file("empty.csv"), failure));
    EXPECT_EQ(readFileText(dir.file("empty.csv")), kBom + "Type\r\n");
}

TEST(LogExportTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    TempDir dir;
    writeFileText(dir.file("log.txt"), "old contents");
    LogExport big({{20, 20}}, L" ");
    big.headings = {L"Contents"};
    // 2000 rows of 100 characters need over 200000 bytes, well past the limit of 65536 set below.
    big.rows.assign(2000, {std::wstring(100, L'x')});
    std::string failure;
    {
        // A file size limit makes the write fail half way, as a full disk does.
        struct sigaction ignore {};
        struct sigaction before {};
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error the
        // writer can report.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &before);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards.
        limited.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        EXPECT_FALSE(big.writeText(dir.file("log.txt"), failure));
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &before, nullptr);
    }
    EXPECT_EQ(failure, "File too large");
    EXPECT_EQ(readFileText(dir.file("log.txt")), "old contents");
    EXPECT_TRUE(leftovers(dir, {"log.txt"}).empty());

    EXPECT_FALSE(big.writeCsv(dir.file("missing/log.csv"), failure));
    EXPECT_EQ(failure, "No such file or directory");
    EXPECT_TRUE(leftovers(dir, {"log.txt"}).empty());
}
} // namespace

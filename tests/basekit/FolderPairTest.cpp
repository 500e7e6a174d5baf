/*
 * Checks the decision whether a file has to be copied from a source folder to a data folder, and
 * the copy itself. needsCopy looks at both folders and changes nothing; copyToTarget copies
 * without asking it and replaces what is there. The folders are passed as wide strings, and the
 * tests look at the results on disk through UTF-8 paths.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "basekit/FolderPair.h"
#include "platform/sys/CodePage.h"
#include "support/DebugCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;
using platform::sys::utf8ToWide;

namespace {
class FolderPairTest : public ::testing::Test {
protected:
    // Members are built before the constructor's body runs, so dir is ready here although it is
    // declared last.
    FolderPairTest() {
        fs::create_directory(source());
        fs::create_directory(data());
    }
    std::string source() const { return dir.file("program"); }
    // A Korean name makes each of these tests pass through the conversion between wide and UTF-8
    // text; an ASCII name would hide a loss there.
    std::string data() const { return dir.file("데이터"); }
    // Builds a new pair for each call, so no answer can come from something remembered earlier.
    FolderPair pair() const { return FolderPair(utf8ToWide(source()), utf8ToWide(data())); }

    TempDir dir;
};
} // namespace

TEST(FolderPairPathTest, JoinsWithOneSlash) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
    };
    // A slash or backslash at the end is replaced by the one joining slash, while those inside the
    // path stay. The root "/" must give "/app.db", not "//app.db".
    const Case cases[] = {
        {L"/home/u/.local/share/Dvr", L"/home/u/.local/share/Dvr/app.db"},
        {L"/home/u/.local/share/Dvr/", L"/home/u/.local/share/Dvr/app.db"},
        {L"C:\\Program Files\\Dvr\\", L"C:\\Program Files\\Dvr/app.db"},
        {L"/", L"/app.db"},
    };
    for (const Case& c : cases) {
        const FolderPair pair(c.folder, L"/data");
        EXPECT_EQ(pair.sourcePath(L"app.db"), c.path);
        EXPECT_EQ(FolderPair(L"/src", c.folder).targetPath(L"app.db"), c.path);
        // The getter returns the folder as it was given, with its closing slash.
        EXPECT_EQ(pair.getSourceFolder(), c.folder);
    }
}

TEST_F(FolderPairTest, NeedsCopyOnlyWhenTheDataFolderLacksAReadableSource) {
    struct Case {
        const char* name;
        bool inSource;
        bool inData;
        bool expected;
    };
    // All four combinations of present and absent; only a file in the source that the data folder
    // lacks needs a copy.
    const Case cases[] = {
        {"both.db", true, true, false},
        {"source-only.db", true, false, true},
        {"data-only.db", false, true, false},
        {"neither.db", false, false, false},
    };
    for (const Case& c : cases) {
        if (c.inSource) {
            writeFileText(source() + "/" + c.name, "source");
        }
        if (c.inData) {
            writeFileText(data() + "/" + c.name, "data");
        }
        EXPECT_EQ(pair().needsCopy(utf8ToWide(c.name)), c.expected) << c.name;
    }
    // A folder in the data folder is not replaced; a folder in the source folder is nothing to copy.
    fs::create_directory(data() + "/folder.db");
    writeFileText(source() + "/folder.db", "source");
    EXPECT_FALSE(pair().needsCopy(L"folder.db"));
    fs::create_directory(source() + "/sub.db");
    EXPECT_FALSE(pair().needsCopy(L"sub.db"));
    // A program folder that the user may only read still serves as a source.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(source() + "/source-only.db", fs::perms::owner_read | fs::perms::others_read);
    // Runs as a user who may read the file but not write it; 1 stands for a needed copy and 2 for
    // none.
    EXPECT_EQ(runUnprivileged([&] { return pair().needsCopy(L"source-only.db") ? 1 : 2; }), 1);
}

TEST_F(FolderPairTest, NamesMatchWithoutRegardToCase) {
    writeFileText(source() + "/App.DB", "source");
    writeFileText(data() + "/app.db", "data");
    // Three spellings of one name: App.DB in the source, app.db in the data folder and APP.db in
    // the question. An exact comparison would find neither file.
    EXPECT_FALSE(pair().needsCopy(L"APP.db"));
    fs::remove(data() + "/app.db");
    EXPECT_TRUE(pair().needsCopy(L"app.db"));
}

TEST_F(FolderPairTest, CopyToTargetCopiesAndReplaces) {
    writeFileText(source() + "/setup.db", "from the program folder");
    pair().copyToTarget(L"setup.db");
    EXPECT_EQ(readFileText(data() + "/setup.db"), "from the program folder");
    EXPECT_FALSE(pair().needsCopy(L"setup.db"));

    // An existing target is replaced, even when it is newer.
    writeFileText(data() + "/setup.db", "newer data");
    // Puts the target an hour ahead, so a rule that keeps the newer file would fail here.
    fs::last_write_time(data() + "/setup.db", fs::file_time_type::clock::now() + std::chrono::hours(1));
    pair().copyToTarget(L"setup.db");
    EXPECT_EQ(readFileText(data() + "/setup.db"), "from the program folder");
}

TEST_F(FolderPairTest, FailedCopyOnlyWritesTheDebugOutput) {
    DebugCapture debug;
    // The call gives no result and does not throw, so the debug output is the only sign of the
    // failure.
    pair().copyToTarget(L"missing.db");
    EXPECT_TRUE(debug.contains("can not fopen('" + source() + "/missing.db')"));
    // An empty file left behind would make needsCopy answer false from then on, and the real file
    // would never be fetched.
    EXPECT_FALSE(fs::exists(data() + "/missing.db"));
}

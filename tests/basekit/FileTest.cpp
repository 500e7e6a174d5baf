/*
 * Exercises File against real files in a temporary folder, both as an open handle and through its
 * static helpers. Open, read, write, size and create report trouble by throwing SystemException
 * with the errno value, which systemErrorOf turns into a number to compare. Exists, remove, rename
 * and copy answer with true or false instead, and copy also writes one line to the debug output.
 * Many tests also check what is left on disk after a failure, and that names are found whatever
 * their case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "basekit/Exception.h"
#include "basekit/File.h"
#include "support/DebugCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {
// Returns the stored spelling of the entries directly inside the folder, not of deeper ones. A set
// makes the comparison independent of the order in which the system lists them.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The code of the SystemException that the action throws; 0 when it throws none.
int systemErrorOf(const std::function<void()>& action) {
    // Only SystemException is turned into a number; an exception of another type passes through
    // and fails the test.
    try {
        action();
    } catch (const SystemException& e) {
        return e.getCode();
    }
    return 0;
}

// The test framework builds a new fixture for each test, so each one starts with a temporary
// folder of its own.
class FileTest : public ::testing::Test {
protected:
    TempDir dir;
};
} // namespace

TEST_F(FileTest, ReadWriteSeekTellAndSize) {
    const std::string path = dir.file("data.bin");
    File file(path, File::OpenRead | File::OpenWrite | File::OpenCreate);
    EXPECT_EQ(file.write("0123456789", 10), 10u);
    EXPECT_EQ(file.tell(), 10u);
    EXPECT_EQ(file.size(), 10u);
    // From offset 4 the first read takes "4567" and leaves the offset at 8. The next asks for 8
    // bytes and gets the 2 that remain, and the last gets 0: the end of the file is a short count,
    // not an exception.
    file.seek(4);
    char bytes[8] = {};
    EXPECT_EQ(file.read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "4567");
    EXPECT_EQ(file.read(bytes, 8), 2u);
    EXPECT_EQ(file.read(bytes, 8), 0u);
    file.flush();
    EXPECT_TRUE(file.close());
    EXPECT_EQ(file.getHandle(), -1);
    EXPECT_EQ(File::size(path), 10u);
    EXPECT_EQ(readFileText(path), "0123456789");
}

TEST_F(FileTest, OpenFlagsDecideAccessAndCreation) {
    const std::string path = dir.file("a.txt");
    // Without OpenCreate a missing file is an error and is not made.
    EXPECT_EQ(systemErrorOf([&] { File(path, File::OpenRead); }), ENOENT);

    writeFileText(path, "old content");
    // OpenCreate empties an existing file, otherwise "new content" would be left. The temporary
    // File is destroyed at the end of the statement, so the file is closed before it is read back.
    File(path, File::OpenWrite | File::OpenCreate | File::OpenWriteThrough).write("new", 3);
    EXPECT_EQ(readFileText(path), "new");

    File readOnly(path, File::OpenRead);
    // The handle itself is valid here; the system refuses the write because the file was opened
    // for reading only, and reports that as EBADF too.
    EXPECT_EQ(systemErrorOf([&] { readOnly.write("x", 1); }), EBADF);
    File writeOnly(path, File::OpenWrite);
    char byte;
    EXPECT_EQ(systemErrorOf([&] { writeOnly.read(&byte, 1); }), EBADF);
}

TEST_F(FileTest, ExceptionCarriesClassNameSignatureAndSystemText) {
    try {
        File::size(dir.file("missing"));
        FAIL() << "no exception";
    } catch (const SystemException& e) {
        EXPECT_STREQ(e.getClassName(), "SystemException");
        // The function text holds the whole signature with its parameter types, not just the name.
        EXPECT_NE(std::string(e.getFunction()).find("File::size(const std::string&)"), std::string::npos);
        EXPECT_EQ(e.getCode(), ENOENT);
        EXPECT_STREQ(e.getMessage(), std::strerror(ENOENT));
    }
    // The wide variant must name itself in the exception, so that the text points at the function
    // the caller used.
    try {
        File::sizew(L"/nonexistent-folder/x");
        FAIL() << "no exception";
    } catch (const SystemException& e) {
        EXPECT_NE(std::string(e.getFunction()).find("File::sizew"), std::string::npos);
    }
}

TEST_F(FileTest, FailedOpenKeepsTheFileAsItWas) {
    writeFileText(dir.file("kept"), "kept");
    File file(dir.file("kept"), File::OpenRead);
    const int handle = file.getHandle();
    // Opening another file on a File already in use must not give up the old handle until the new
    // one is there. The read below proves that the handle still works, not merely that its number
    // is unchanged.
    EXPECT_EQ(systemErrorOf([&] { file.open(dir.file("missing"), File::OpenRead); }), ENOENT);
    EXPECT_EQ(file.getHandle(), handle);
    char bytes[4];
    EXPECT_EQ(file.read(bytes, 4), 4u);

    File closed;
    EXPECT_EQ(systemErrorOf([&] { closed.open(dir.file("missing"), File::OpenRead); }), ENOENT);
    EXPECT_EQ(closed.getHandle(), -1);
    // A File that was never opened throws on use, with the same code the system gives for a bad
    // handle.
    EXPECT_EQ(systemErrorOf([&] { closed.tell(); }), EBADF);
}

TEST_F(FileTest, FolderWhereAFileIsExpected) {
    const std::string folder = dir.file("folder");
    fs::create_directory(folder);
    // POSIX lets a folder be opened for reading, so a plain open() would succeed here. The EISDIR
    // has to come from a check of its own.
    EXPECT_EQ(systemErrorOf([&] { File(folder, File::OpenRead); }), EISDIR);
    EXPECT_EQ(systemErrorOf([&] { File(folder, File::OpenRead | File::OpenWrite); }), EISDIR);
    EXPECT_EQ(systemErrorOf([&] { File::size(folder); }), EISDIR);
    // A folder takes up the name just as a file does.
    EXPECT_EQ(systemErrorOf([&] { File::create(folder, 1); }), EEXIST);
    EXPECT_FALSE(File::remove(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    {
        DebugCapture debug;
        EXPECT_FALSE(File::copy(folder, dir.file("copy")));
        EXPECT_TRUE(debug.contains("can not fopen('" + folder + "')"));
        writeFileText(dir.file("file"), "x");
        // Here the source is fine and the target is the folder; the copy must fail without harming
        // it, and the last check shows that the earlier attempt made no target either.
        EXPECT_FALSE(File::copy(dir.file("file"), folder));
    }
    EXPECT_FALSE(fs::exists(dir.file("copy")));
}

TEST_F(FileTest, NoPermission) {
    // Others may pass through the test folder but not read the file or write into the locked folder.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string path = dir.file("private");
    writeFileText(path, "secret");
    // Run as root, the file belongs to root and it is enough to give others nothing. Run as an
    // ordinary user, the tester is the owner, so the owner's rights must go as well.
    fs::permissions(path,
                    ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    const std::string locked = dir.file("locked");
    fs::create_directory(locked);
    // Nobody has the write bit, so no entry can be added, yet names inside can still be looked up.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    // The action's result comes back as a number from the run without privileges. The yes/no
    // questions further down use 1 and 2, which keeps 0 from passing for an answer.
    EXPECT_EQ(runUnprivileged([&] { return systemErrorOf([&] { File(path, File::OpenRead); }); }), EACCES);
    EXPECT_EQ(runUnprivileged([&] { return systemErrorOf([&] { File::create(locked + "/new", 1); }); }),
              EACCES);
    EXPECT_FALSE(fs::exists(locked + "/new"));
    // A file that exists but cannot be opened still exists.
    EXPECT_EQ(runUnprivileged([&] { return File::exists(path) ? 1 : 2; }), 1);
    {
        DebugCapture debug;
        EXPECT_EQ(runUnprivileged([&] { return File::copy(path, dir.file("copy")) ? 1 : 2; }), 2);
    }
    // Ends the lock before the fixture goes away, as an ordinary owner cannot delete entries from
    // a folder without write permission.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FileTest, CreateGivesTheSizeAndRefusesAnExistingName) {
    const std::string path = dir.file("storage.dat");
    // The file has its full size of 1048576 bytes at once, without a write.
    File::create(path, 1 << 20);
    EXPECT_EQ(File::size(path), 1u << 20);

    writeFileText(path, "existing");
    // Unlike opening with OpenCreate, create never replaces: the old eight bytes must survive the
    // refusal.
    EXPECT_EQ(systemErrorOf([&] { File::create(path, 4096); }), EEXIST);
    EXPECT_EQ(readFileText(path), "existing");

    // Widens the path one char at a time, which holds only for an ASCII path.
    File::createw(L"" + std::wstring(dir.path().begin(), dir.path().end()) + L"/wide.dat", 7);
    EXPECT_EQ(File::size(dir.file("wide.dat")), 7u);
}

TEST_F(FileTest, CreateThatFailsLeavesNoFile) {
    const std::string path = dir.file("huge.dat");
    // 2^63 is one more than the largest signed 64-bit file offset, so the size cannot be set. The
    // name must be free afterwards, or a second try with a proper size would end in EEXIST.
    EXPECT_EQ(systemErrorOf([&] { File::create(path, UINT64_C(1) << 63); }), EINVAL);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileTest, TruncateCutsAtTheOffsetAndExtendsBeyondTheEnd) {
    const std::string path = dir.file("t.bin");
    File file(path, File::OpenRead | File::OpenWrite | File::OpenCreate);
    file.write("abcdefgh", 8);
    // Eight bytes are written and the offset goes back to 3, so truncate() without a size keeps
    // "abc".
    file.seek(3);
    file.truncate();
    EXPECT_EQ(file.size(), 3u);
    // With a size the file grows from 3 to 100 bytes, the new 97 read as zeros, and the offset
    // moves to the new end.
    file.truncate(100);
    EXPECT_EQ(file.size(), 100u);
    EXPECT_EQ(file.tell(), 100u);
    file.close();
    const std::string text = readFileText(path);
    EXPECT_EQ(text.substr(0, 3), "abc");
    EXPECT_EQ(text.substr(3), std::string(97, '\0'));
}

TEST_F(FileTest, WriteOnAFullDeviceThrows) {
    // On Linux each write to this device fails with ENOSPC, which gives a full disk without
    // filling one.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    File full("/dev/full", File::OpenWrite);
    EXPECT_EQ(systemErrorOf([&] { full.write("x", 1); }), ENOSPC);
}

TEST_F(FileTest, ExistsAnswersWithoutThrowing) {
    writeFileText(dir.file("here"), "x");
    fs::create_directory(dir.file("sub"));
    // A handle held open for reading and writing must not change the answer.
    File heldOpen(dir.file("here"), File::OpenRead | File::OpenWrite);
    EXPECT_TRUE(File::exists(dir.file("here")));
    EXPECT_TRUE(File::exists(dir.file("sub")));
    EXPECT_FALSE(File::exists(dir.file("absent")));
    EXPECT_FALSE(File::exists(dir.file("absent/deeper")));
    // "here" is a file, so the system reports that a part of the path is no folder. That too has
    // to become false and not an exception.
    EXPECT_FALSE(File::exists(dir.file("here/deeper")));
    EXPECT_FALSE(File::exists(""));
    EXPECT_TRUE(File::existsw(std::wstring(dir.path().begin(), dir.path().end()) + L"/here"));
}

TEST_F(FileTest, RemoveAndRename) {
    writeFileText(dir.file("a"), "A");
    writeFileText(dir.file("b"), "B");
    // POSIX rename() would silently replace "b"; this one refuses and leaves both files alone.
    EXPECT_FALSE(File::rename(dir.file("a"), dir.file("b")));
    EXPECT_EQ(readFileText(dir.file("b")), "B");
    EXPECT_TRUE(File::rename(dir.file("a"), dir.file("c")));
    EXPECT_EQ(readFileText(dir.file("c")), "A");
    // "a" became "c" above, so the source is missing now, which is false as well.
    EXPECT_FALSE(File::rename(dir.file("a"), dir.file("d")));
    EXPECT_TRUE(File::remove(dir.file("c")));
    EXPECT_FALSE(File::remove(dir.file("c")));
    EXPECT_TRUE(File::removew(std::wstring(dir.path().begin(), dir.path().end()) + L"/b"));
    // "a" went to "c" and was removed, and "b" was removed by its wide name, so a leftover here
    // means that one of the calls reported success wrongly.
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST_F(FileTest, NamesMatchWithoutRegardToCase) {
    fs::create_directory(dir.file("LnfFolder"));
    const std::string actual = dir.file("LnfFolder/Lnf.xml");
    writeFileText(actual, "<lnf/>");
    // Both the folder and the file differ in case from what is on disk, so each part of the path
    // has to be looked up, not just the last.
    const std::string other = dir.file("lnffolder/LNF.XML");

    EXPECT_TRUE(File::exists(other));
    EXPECT_EQ(File::size(other), 6u);
    EXPECT_FALSE(File::isReadOnly(other));
    char bytes[6];
    EXPECT_EQ(File(other, File::OpenRead).read(bytes, 6), 6u);
    EXPECT_EQ(systemErrorOf([&] { File::create(other, 1); }), EEXIST);

    // Creating replaces the existing file of that name, and a new name lands in the existing folder.
    File(other, File::OpenWrite | File::OpenCreate).write("new", 3);
    File(dir.file("LNFFOLDER/Extra.lng"), File::OpenWrite | File::OpenCreate);
    // Two entries prove that no second file such as LNF.XML was made beside the first, and that
    // the stored spelling stays as it was.
    EXPECT_EQ(namesIn(dir.file("LnfFolder")), (std::set<std::string>{"Lnf.xml", "Extra.lng"}));
    EXPECT_EQ(readFileText(actual), "new");

    // Renaming onto another file's name in another case fails; changing only the case works.
    EXPECT_FALSE(File::rename(dir.file("lnffolder/extra.LNG"), other));
    EXPECT_TRUE(File::rename(other, dir.file("LnfFolder/LNF.xml")));
    // The new spelling takes the place of the old one; the file is not doubled.
    EXPECT_EQ(namesIn(dir.file("LnfFolder")), (std::set<std::string>{"LNF.xml", "Extra.lng"}));

    // Source and target are both given in another case. The copy must land in the existing
    // Extra.lng, which is read by its exact name afterwards.
    EXPECT_TRUE(File::copy(dir.file("LNFFOLDER/lnf.XML"), dir.file("lnffolder/EXTRA.lng")));
    EXPECT_EQ(readFileText(dir.file("LnfFolder/Extra.lng")), "new");
    EXPECT_TRUE(File::remove(dir.file("lnfFOLDER/extra.lng")));
    EXPECT_EQ(namesIn(dir.file("LnfFolder")), std::set<std::string>{"LNF.xml"});
}

TEST_F(FileTest, NonAsciiNamesMatchWithoutRegardToCase) {
    writeFileText(dir.file("Été-설정.db"), "x");
    // É and é swap case as well as the ASCII letters, so folding ASCII alone would miss the file.
    // The Korean letters have no case and must match as they are.
    EXPECT_TRUE(File::exists(dir.file("éTÉ-설정.DB")));
    EXPECT_TRUE(File::existsw(std::wstring(dir.path().begin(), dir.path().end()) + L"/ÉTÉ-설정.db"));
    // Names that are not UTF-8 match only themselves.
    writeFileText(dir.file("\xff.bin"), "x");
    // Neither byte can occur in UTF-8. If both were decoded to the same replacement character,
    // these two different names would match.
    EXPECT_FALSE(File::exists(dir.file("\xfe.bin")));
}

TEST_F(FileTest, IsReadOnlyAndFreeSize) {
    const std::string path = dir.file("ro.txt");
    writeFileText(path, "x");
    EXPECT_FALSE(File::isReadOnly(path));
    // Takes the write bit from owner, group and others alike.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(File::isReadOnly(path));
    EXPECT_EQ(systemErrorOf([&] { File::isReadOnly(dir.file("missing")); }), ENOENT);

    const uint64_t free = File::freeSize(dir.path());
    EXPECT_GT(free, 0u);
    // Free space changes while other programs run, so only its bounds can be checked.
    EXPECT_LE(free, fs::space(dir.path()).capacity);
    EXPECT_EQ(systemErrorOf([&] { File::freeSize(dir.file("missing")); }), ENOENT);
}

TEST_F(FileTest, CopyReplacesTheTargetChunkByChunk) {
    std::string content(300000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        // 300000 bytes are two blocks of 131072 and 37856 more. As 131072 * 7 is a multiple of
        // 256, i * 7 alone would repeat exactly in each block; adding the block's number makes a
        // repeated or swapped block visible.
        content[i] = static_cast<char>(i * 7 + i / 131072);
    }
    writeFileText(dir.file("source"), content);
    // Longer than the source by 100000 bytes, so a copy that did not cut the target would leave a
    // tail of z.
    writeFileText(dir.file("target"), std::string(400000, 'z'));
    // A newer target is replaced all the same.
    fs::last_write_time(dir.file("target"), fs::last_write_time(dir.file("source")) + std::chrono::hours(1));
    EXPECT_TRUE(File::copy(dir.file("source"), dir.file("target")));
    EXPECT_EQ(readFileText(dir.file("target")), content);

    writeFileText(dir.file("empty"), "");
    // A source without any bytes still counts as copied and must empty the target.
    EXPECT_TRUE(File::copy(dir.file("empty"), dir.file("target")));
    EXPECT_EQ(File::size(dir.file("target")), 0u);
}

TEST_F(FileTest, CopyFailuresAreReportedOnce) {
    writeFileText(dir.file("small"), "small");
    writeFileText(dir.file("large"), std::string(200000, 'x'));
    struct Case {
        std::string source, target, line;
    };
    std::vector<Case> cases = {
        {dir.file("missing"), dir.file("out"), "can not fopen('" + dir.file("missing") + "')"},
        {dir.file("small"), dir.file("no-folder/out"), "can not fopen('" + dir.file("no-folder/out") + "')"},
    };
    if (fs::exists("/dev/full")) {
        // 200000 bytes are too many to wait in the output buffer, so the failure shows during a
        // write. The five bytes of the next case fit, and the full device is noticed only at the
        // flush.
        cases.push_back({dir.file("large"), "/dev/full", "FileCopy Error : write"});
        cases.push_back({dir.file("small"), "/dev/full", "FileCopy Error : flush"});
    }
    for (const Case& c : cases) {
        DebugCapture debug;
        EXPECT_FALSE(File::copy(c.source, c.target)) << c.line;
        const std::string text = debug.text();
        EXPECT_EQ(text.rfind("[ERROR] ", 0) == 0 || text.rfind("FileCopy", 0) == 0, true) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(text.back(), '\n');
        // Together with the check of the last character, this proves a single line, so one failure
        // is not reported twice on its way out.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    // A missing source must be noticed before the target is made.
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

TEST(FileNameTest, DirectoryOfAndBaseName) {
    struct Case {
        const char* path;
        const char* directory;
        const char* base;
    };
    // The path is cut at its last slash, backslash or colon: "C:app.db" gives "C", while the colon
    // in "disk:1" does not count because a slash follows. Without a separator the directory is the
    // whole text. The base name loses only its last extension, so "archive.tar.gz" keeps ".tar".
    const Case cases[] = {
        {"C:\\Data\\app.db", "C:\\Data", "app"},
        {"/home/user/.local/share/Dvr/app.db", "/home/user/.local/share/Dvr", "app"},
        {"/home/user/.local/share/Lnf", "/home/user/.local/share", "Lnf"},
        {"folder/archive.tar.gz", "folder", "archive.tar"},
        {"mixed\\seps/name.ext", "mixed\\seps", "name"},
        {"trailing/", "trailing", ""},
        {"C:app.db", "C", "app"},
        {"/media/disk:1/clip.avi", "/media/disk:1", "clip"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(File::directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(File::baseName(c.path), c.base) << c.path;
    }
}

TEST(FileNameTest, PhysicalDrivePathsAndBlockSize) {
    // Without the escapes this is \\.\PHYSICALDRIVE2. The device prefix alone is not enough, as
    // the drive letter in the next line shows.
    EXPECT_TRUE(File::isPhysicalDrive("\\\\.\\PHYSICALDRIVE2"));
    EXPECT_FALSE(File::isPhysicalDrive("\\\\.\\C:"));
    EXPECT_FALSE(File::isPhysicalDrive("/dev/sda"));
    EXPECT_FALSE(File::isPhysicalDrive(""));
    EXPECT_EQ(File::blockSize(), 1024u);
}

TEST(FileNameTest, TempNamesAreShortUniqueAndFree) {
    // Room for 13 characters and the terminating zero.
    char first[14];
    char second[14];
    File::tempName(first);
    File::tempName(second);
    EXPECT_LE(std::strlen(first), 13u);
    EXPECT_STRNE(first, second);
    EXPECT_FALSE(fs::exists(first));
}

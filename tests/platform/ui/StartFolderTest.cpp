// Where the file and folder dialogs open: the folder last chosen for their kind, else the desktop's user
// folder for the kind, else home, and never the folder the program runs in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "QtApp.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/StartFolder.h"
#include "support/UserFolders.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
class StartFolderTest : public ::testing::Test {
protected:
    void SetUp() override { qtApp(); }
    std::wstring folder(const std::string& name) const { return platform::sys::utf8ToWide(_home.path(name)); }

    UserFolders _home;
};

// Runs the dialog; once it shows, notes the folder it opened in and chooses the name in the folder (or,
// with no name, the folder itself), or cancels when there is no folder.
template <class Run>
std::wstring openedIn(Run run, const std::string& chooseFolder, const std::string& name = "") {
    std::wstring opened;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath().toStdWString();
        if (chooseFolder.empty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(QString::fromStdString(name.empty() ? chooseFolder : chooseFolder + "/" + name));
        static_cast<QDialog*>(dialog)->accept();
    });
    run();
    return opened;
}
} // namespace

TEST_F(StartFolderTest, EachKindStartsInItsUserFolderAndAMissingOneInHome) {
    const struct {
        FileKind kind;
        const char* folder;
    } cases[] = {
        {FileKind::Pictures, "Bilder"},
        {FileKind::Videos, "Filme"},
        {FileKind::Documents, "Dokumente"},
        {FileKind::Downloads, ""}, // named, but not there
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startFolder(c.kind), folder(c.folder)) << c.folder;
    }
    // Without the desktop's list the usual names are looked for, and home stands in for a missing one.
    fs::remove(_home.list());
    fs::create_directory(_home.path("Pictures"));
    EXPECT_EQ(startFolder(FileKind::Pictures), folder("Pictures"));
    EXPECT_EQ(startFolder(FileKind::Videos), folder(""));
}

TEST_F(StartFolderTest, DialogsOpenThereAndThenWhereTheLastChoiceOfTheirKindWas) {
    fs::create_directories(_home.path("shots"));
    CFileDialog save(false, L"png", L"", OFN_OVERWRITEPROMPT, L"PNG (*.png)|*.png||");
    save.setKind(FileKind::Pictures);
    EXPECT_EQ(openedIn([&] { EXPECT_EQ(save.doModal(), IDOK); }, _home.path("shots"), "door"), folder("Bilder"));
    EXPECT_EQ(save.getPathName(), folder("shots/door.png"));

    CFileDialog again(false, L"png", L"", OFN_OVERWRITEPROMPT, L"PNG (*.png)|*.png||");
    again.setKind(FileKind::Pictures);
    EXPECT_EQ(openedIn([&] { again.doModal(); }, ""), folder("shots")) << "the last folder of pictures";
    CFileDialog settings(true, L"db", L"", OFN_FILEMUSTEXIST, L"Settings (*.db)|*.db||");
    EXPECT_EQ(openedIn([&] { settings.doModal(); }, ""), folder("Dokumente")) << "documents are a kind apart";

    // A folder dialog keeps the folder chosen, for both kinds of dialog of its kind.
    fs::create_directories(_home.path("Filme/night"));
    std::wstring chosen;
    EXPECT_EQ(openedIn([&] { EXPECT_TRUE(browseForFolder(nullptr, L"Backups", chosen, FileKind::Videos)); },
                       _home.path("Filme/night")),
              folder("Filme"));
    EXPECT_EQ(chosen, folder("Filme/night"));
    CFileDialog backup(false, L"mp4", L"", OFN_OVERWRITEPROMPT, L"MP4 (*.mp4)|*.mp4||");
    backup.setKind(FileKind::Videos);
    EXPECT_EQ(openedIn([&] { backup.doModal(); }, ""), folder("Filme/night"));

    // A remembered folder that went away gives the user folder again.
    fs::remove_all(_home.path("shots"));
    EXPECT_EQ(startFolder(FileKind::Pictures), folder("Bilder"));
}

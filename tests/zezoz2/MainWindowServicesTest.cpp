// The main window's small services: the recorder password form, backup file names, the layout buttons,
// local storages and the integration server's devices (against its simulator on 127.0.0.1).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <chrono>
#include <functional>
#include <thread>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <iterator>

#include <filesystem>
#include <set>

#include <QTest>

#include "fixtures/ProgramFixture.h"
#include "tests/reelwick/PlayerStorage.h"
#include "platform/com/Bstr.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "appdata/Authorizer.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"
#include "platform/sys/CodePage.h"
#include "support/ims/ImsSimulator.h"
#include "tests/vazava/support/DiskImage.h"
#include "tests/vazava/support/LoopDevice.h"
#include "tests/vazava/support/RecordingWriter.h"
#include "vazava/RecordingTable.h"
#include "uikit/ImageRadioButton.h"
#include "uikit/TextBox.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/dialogs/connect/ConnectBackupPage.h"
#include "zezoz2/dialogs/connect/ConnectStoragePage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

namespace {

// Valid while the program runs, that is, inside the driver's callbacks. The tests that use no
// program must not call it.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

TEST(MainWindowPasswordForm, EveryTextButADigestBecomesItsDigest) {
    // Sixteen and seventeen lie on either side of the boxes' limit. The text of 64 has a digest's
    // length but not its characters, so length alone must not let it pass.
    const std::string sixteen(16, 'p'), seventeen(17, 'p'), long64(64, 'p');
    const std::string digest = passwordDigest("1234");
    // Has the right length and hexadecimal digits but capital letters, so it counts as a password
    // and is hashed again.
    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        std::string given;
        std::string expected;
    };
    // Past the boxes' 16 characters a text is still a password: a stored or handed-over one of any length
    // goes out as its digest. Only 64 lower-case hexadecimal digits pass as they are.
    const std::string korean = "비밀번호비밀번호비밀번호비밀번호";
    const Case cases[] = {{"", passwordDigest("")},
                          {"1234", digest},
                          {sixteen, passwordDigest(sixteen)},
                          {seventeen, passwordDigest(seventeen)},
                          {long64, passwordDigest(long64)},
                          {digest.substr(1), passwordDigest(digest.substr(1))},
                          {upper, passwordDigest(upper)},
                          {digest, digest},
                          {korean, passwordDigest(korean)},
                          {korean + korean, passwordDigest(korean + korean)}};
    for (const Case& c : cases) {
        std::wstring password = platform::sys::ansiToWide(c.given);
        // Works in place. Calling it again on its own result changes nothing, because the result
        // has the form that passes through, as the digest row of the table shows.
        Zezoz2Dlg::hashSitePassword(password);
        EXPECT_EQ(platform::sys::wideToAnsi(password), c.expected) << c.given;
    }
}

TEST(MainWindowBackupFiles, OnlyTheExtensionOfTheFileNameCounts) {
    struct Case {
        const wchar_t* path;
        bool backup;
    };
    // Case does not matter, and both strg and strgx count. A name that merely ends in those
    // letters has no extension, a dot in a folder's name is not the file's, and in day.strg.avi
    // the last extension decides.
    const Case cases[] = {{L"/data/Day.STRG", true}, {L"/data/day.strgx", true}, {L"day.StrgX", true},
                          {L"/data/day.avi", false}, {L"/data/mystrg", false}, {L"/data.strg/day", false},
                          {L"/data/day.strg.avi", false}, {L"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Zezoz2Dlg::isBackupFilePath(c.path), c.backup) << platform::sys::wideToUtf8(c.path);
    }
}

class MainWindowServicesTest : public ProgramFixture {};

TEST_F(MainWindowServicesTest, BackupFilesLayoutButtonsStoragesAndNoServer) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        // The eight layout buttons have consecutive command ids from 4108 to 4115, and index and
        // layout agree for each of them.
        for (int32_t index = 0; index < 8; ++index) {
            EXPECT_EQ(window.layoutButton(index), dynamic_cast<ImageRadioButton*>(window.button(4108 + index)));
            // Needed beside the comparison above, because two null pointers would also be equal.
            EXPECT_NE(window.layoutButton(index), nullptr);
            EXPECT_EQ(window.layoutIndex(index), index);
        }
        EXPECT_EQ(window.layoutButton(8), nullptr);
        EXPECT_EQ(window.layoutButton(-1), nullptr);
        // An index outside 0 to 7 gives back the layout already on screen, so a caller passing one
        // on leaves the view as it is.
        EXPECT_EQ(window.layoutIndex(8), window.screenLayout());
        EXPECT_EQ(window.layoutIndex(-1), window.screenLayout());

        std::vector<IMSIPDevice> devices;
        // No server is configured here. The result is -1 and not 0, which tells this apart from a
        // server that has no devices, and the list stays untouched.
        EXPECT_EQ(window.listIntegrationServerDevices(devices), -1);
        EXPECT_TRUE(devices.empty());

        std::vector<platform::com::ComPtr<IDispatch>> storages;
        // A pattern in a folder that does not exist is no error; it just adds nothing.
        window.listLocalStorages(platform::sys::utf8ToWide(_root.file("none") + "/*.strg"), storages);
        EXPECT_TRUE(storages.empty());
        // Two storage files as the storage code writes them: one object each, naming its file.
        std::filesystem::create_directories(_root.file("backups"));
        const std::string first = _root.file("backups/a.strg"), second = _root.file("backups/b.strg");
        playerstorage::write(first, 4);
        playerstorage::write(second, 1);
        window.listLocalStorages(platform::sys::utf8ToWide(_root.file("backups") + "/*.strg"), storages);
        ASSERT_EQ(storages.size(), 2u);
        std::set<std::wstring> paths;
        // The order in which a folder is listed is not fixed, so the paths are collected in a set
        // before they are compared.
        for (const auto& storage : storages) {
            platform::com::Variant path;
            // Reading this property takes no arguments, but Invoke still expects a parameter
            // block, so an empty one is passed.
            DISPPARAMS none{};
            ASSERT_EQ(storage->Invoke(1, platform::com::IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &path, nullptr, nullptr), S_OK);
            paths.insert(platform::com::bstrText(path.bstrVal));
        }
        EXPECT_EQ(paths, (std::set<std::wstring>{platform::sys::utf8ToWide(first), platform::sys::utf8ToWide(second)}));

        // Enter in the search box, and the search button, hand the box's text to the tree.
        for (const char* name : {"xaby", "AB", "cd"}) {
            auto site = std::make_unique<Site>();
            site->setName(name);
            ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        }
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4118, 0);
        TextBox* search = window.siteSearchBox();
        // The box is used directly from here on, so the walk stops if the window does not have it.
        ASSERT_NE(search, nullptr);
        search->setWindowText(L"ab");
        QTest::keyClick(search->widget(), Qt::Key_Return);
        // The box may pass the key on by a posted message, so the queue is emptied before the tree
        // is looked at.
        platform::ui::pumpMessages();
        EXPECT_EQ(window.siteTree()->filterText(), L"ab");
        EXPECT_EQ(search->getWindowText(), L"ab");
        // "ab" is found in the middle of a name, and the rows of a filtered tree are numbered.
        // With the filter emptied below, the first row is "AB ()" without a number.
        EXPECT_EQ(window.siteTree()->getItemText(window.siteTree()->getRootItem()), L"001 : xaby ()");
        search->setWindowText(L"");
        // The search button takes the other way to the same result. An empty text removes the
        // filter instead of matching nothing.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4158, 0);
        platform::ui::pumpMessages();
        EXPECT_EQ(window.siteTree()->filterText(), L"");
        EXPECT_EQ(window.siteTree()->getItemText(window.siteTree()->getRootItem()), L"AB ()");

        // Paths that are not backups are dropped before the mode changes, so the window is still
        // in live mode after these two calls.
        window.openBackupFile(L"/data/day.avi");
        window.openBackupFile(L"/data/mystrg");
        EXPECT_EQ(window.getMode(), Zezoz2Dlg::kLiveMode);
        window.openBackupFile(L"/data/Day.STRG");
        EXPECT_EQ(window.getMode(), Zezoz2Dlg::kPlaybackMode);
        // 0x513 reached the storage playback: the control was handed the file for every tile.
        EXPECT_EQ(window.playbackSource(), Zezoz2Dlg::kLocalStorageSource);
        // Tile 15 is the last of the sixteen. The path arrives with its spelling unchanged,
        // capitals included.
        EXPECT_EQ(window.control().GetPlaybackSiteInfo(15).address, L"/data/Day.STRG");
        walked = true;
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// Prepares a program that finds the simulated server in its ini file and an operator whose name
// and password the driver types in. All of this is on disk before a test calls runProgram.
class ServerDevicesTest : public ProgramFixture {
protected:
    ServerDevicesTest() {
        // The simulator's port is known only at run time, so the ini file is written here. The
        // server is a member and thus exists before this body runs.
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf\n\n[IMS]\nAddress1=127.0.0.1\nPort1=" + std::to_string(_server.port()) +
                 "\n");
        std::filesystem::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        // A second user beside the default one, with every authority bit set so that no missing
        // right gets in the way of the listing.
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        // Closed again so that the program can open the same database itself when it starts.
        users.close();
        std::vector<ims::Device> devices(3);
        // Gives ids 100 to 102 and the names Camera A to Camera C. Adding the index to a character
        // stays within letters and digits for so few devices.
        for (size_t i = 0; i < devices.size(); ++i) {
            devices[i].id = static_cast<int64_t>(100 + i);
            devices[i].name = u"Camera " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            devices[i].address = u"10.0.0." + std::u16string(1, static_cast<char16_t>(u'1' + i));
            devices[i].port = 9000;
        }
        _server.setDevices(devices);
    }

    ims::ImsSimulator _server;
};

TEST_F(ServerDevicesTest, TheServersDevicesAreListedAndWhileLoggedOutEachCallAsksForALogin) {
    _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
    // Starts with one empty entry to show that the listing adds to what is there: one plus three
    // makes the four entries expected at the end.
    std::vector<IMSIPDevice> devices(1);
    int32_t listed = 0;
    std::vector<int32_t> loggedOut;
    // Waits for the server's login and not just for a user name, because the listing needs the
    // session with the server.
    _driver.finally([] { return mainWindow().isImsLoggedIn(); }, [&] {
        listed = mainWindow().listIntegrationServerDevices(devices);
        _server.stop();
        // Losing the server brings up a message. The answer has to be ready before the message
        // loop runs again.
        _driver.answer(QMessageBox::Ok);
        // A second wait nested in the first: the loss of the session is noticed later by the
        // running program, so the calls below must not follow the stop directly.
        _driver.finally([] { return !mainWindow().isImsLoggedIn(); }, [&] {
            std::vector<IMSIPDevice> none;
            // While logged out the call returns -1 at once and leaves the list empty. The login it
            // asks for comes afterwards, which is why two calls in a row are possible.
            loggedOut.push_back(mainWindow().listIntegrationServerDevices(none));
            loggedOut.push_back(mainWindow().listIntegrationServerDevices(none));
            EXPECT_TRUE(none.empty());
            // Each call posted one login; the default operator answers both.
            _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
            _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
            // Three dialogs are the one at the start and one for each of the two calls. Closing
            // sooner would leave a requested login unanswered.
            _driver.finally([this] { return _driver.loginDialogs() == 3; }, [] { closeMainWindow(); });
        });
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(listed, 3);
    // The indexes below run up to 3, so the size is checked fatally first. Index 0 is the entry
    // that was there before the call.
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[1].deviceId, 100);
    EXPECT_EQ(std::u16string(devices[3].deviceName), u"Camera C");
    EXPECT_EQ(loggedOut, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(_driver.loginDialogs(), 3);
}

} // namespace

namespace {
// Reads in binary mode so that the comparison before and after sees the exact bytes. A file that
// cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

namespace {
// Two backups written by the storage code and a crafted file named as one.
void writeBackupFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    playerstorage::write(folder + "/a.strg", 4);
    playerstorage::write(folder + "/b.strg", 1);
    // Has the right extension but 5000 equal bytes as content, so the listing has to look inside
    // the file to leave it out.
    std::ofstream crafted(folder + "/crafted.strg", std::ios::binary);
    crafted << std::string(5000, '\x5A');
}

// While it lives, the calling thread loses the rights to bypass file permissions (root's included);
// `held()` is false where they could not be dropped.
class FilePermissionsEnforced {
public:
    // If the current rights cannot be read, nothing has been changed and _held stays false, so the
    // destructor has nothing to restore.
    FilePermissionsEnforced() {
        if (syscall(SYS_capget, &_header, _saved) != 0) {
            return;
        }
        // Version 3 of the interface splits the capability bits over two structures, so both are
        // copied and handed back even though a change is needed in the first alone.
        __user_cap_data_struct dropped[2] = {_saved[0], _saved[1]};
        // The bits are taken from the effective set and left in the permitted one. That is what
        // allows the destructor to switch them on again.
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _held = syscall(SYS_capset, &_header, dropped) == 0;
    }
    ~FilePermissionsEnforced() {
        if (_held) {
            syscall(SYS_capset, &_header, _saved);
        }
    }
    // A copy would restore the rights when it is destroyed, while the first object still counts on
    // their being dropped.
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;
    bool held() const { return _held; }

private:
    // A process id of 0 means the calling thread, so other threads of the program keep their
    // rights.
    __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _saved[2]{};
    bool _held = false;
};
} // namespace

// The backup tab of the connection dialog over the viewer control's listing: two backups written by the
// storage code are listed with their sizes and periods; a crafted file is left out and left as it was.
TEST_F(MainWindowServicesTest, TheBackupTabListsTheBackupsOfTheChosenFolder) {
    const std::string folder = _root.file("backups");
    std::filesystem::create_directories(folder);
    writeBackupFolder(folder);
    // The bytes are taken before the listing opens the file, for the comparison at the end.
    const std::string craftedBefore = bytesOf(folder + "/crafted.strg");
    std::vector<std::wstring> names, sizes, periods;
    // A value that is no page key, so the check fails plainly if the dialog never came up.
    int32_t key = -1;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Prepared now and run when runConnectionDialog below has the dialog open. It works through
    // references, so the variables are declared outside the callback.
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        key = dialog.currentPageKey();
        auto& page = *dynamic_cast<ConnectBackupPage*>(dialog.page(ConnectionDialog::kBackupPage));
        // The button opens a folder chooser inside this call. The driver answers it with the
        // folder given to chooseFile further down, which is set before the program starts.
        platform::ui::sendMessage(page.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectBackupPage::kBrowseButton, 0);
        for (int row = 0; row < page.list().getItemCount(); ++row) {
            names.push_back(page.list().getItemText(row, 0));
            sizes.push_back(page.list().getItemText(row, 1));
            periods.push_back(page.list().getItemText(row, 2));
        }
        dialog.widget()->grab().save(QString::fromStdString(pngPath("MainWindowConnectionBackups")));
        // Posted so that this callback has returned before the dialog closes and its controls go
        // away.
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
    });
    _driver.chooseFile(folder);
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        mainWindow().changeMode(Zezoz2Dlg::kPlaybackMode);
        mainWindow().runConnectionDialog(1, true);
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(key, ConnectionDialog::kBackupPage);
    // Compared as sets because the order of the rows depends on how the folder is read.
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), (std::set<std::wstring>{L"a.strg", L"b.strg"}));
    ASSERT_EQ(sizes.size(), 2u);
    for (size_t row = 0; row < sizes.size(); ++row) {
        EXPECT_FALSE(sizes[row].empty());
        // A period is written as start, tilde, end; the second check looks for the recording's
        // date in it.
        EXPECT_NE(periods[row].find(L" ~ "), std::wstring::npos) << platform::sys::wideToUtf8(periods[row]);
        EXPECT_NE(periods[row].find(L"2024-03-0"), std::wstring::npos) << platform::sys::wideToUtf8(periods[row]);
    }
    EXPECT_EQ(bytesOf(folder + "/crafted.strg"), craftedBefore) << "nothing written to a foreign file";
}


// Connect on the backup tab hands the chosen backup's path to the real handler, and the viewer control
// plays it from this computer.
TEST_F(MainWindowServicesTest, ConnectOnTheBackupTabPlaysTheChosenBackup) {
    const std::string folder = _root.file("backups");
    writeBackupFolder(folder);
    std::wstring chosen;
    bool connected = false;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        auto& page = *dynamic_cast<ConnectBackupPage*>(dialog.page(ConnectionDialog::kBackupPage));
        platform::ui::sendMessage(page.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectBackupPage::kBrowseButton, 0);
        // Chooses a row only when both backups are there. Otherwise the name stays empty, and the
        // check at the end reports that instead of a wrong row being played.
        if (page.list().getItemCount() == 2) {
            // The state is given twice: once as the new value and once as the mask saying which
            // bits to change.
            page.list().setItemState(1, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
            chosen = page.list().getItemText(1, 0);
        }
        dialog.widget()->grab().save(QString::fromStdString(pngPath("MainWindowBackupChosen")));
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
    });
    _driver.chooseFile(folder);
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        window.changeMode(Zezoz2Dlg::kPlaybackMode);
        window.runConnectionDialog(1, true);
        connected = pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; });
        EXPECT_EQ(window.playbackSource(), Zezoz2Dlg::kLocalStorageSource);
        // The list shows bare file names, so the page has to put the chosen folder in front again
        // before the control can open the file.
        EXPECT_EQ(window.control().GetPlaybackSiteInfo(0).address, platform::sys::utf8ToWide(folder) + L"/" + chosen);
        // Its recordings reach the calendar search panel.
        EXPECT_TRUE(pumpUntil([&] {
            CalendarSearchPanel* panel = window.calendarPanel();
            return panel && panel->isWindowVisible() && panel->calendar().getRecordedDays().count(Date(2024, 3, 5)) &&
                   !panel->timeTable().rows().empty();
        }));
        window.widget()->grab().save(QString::fromStdString(pngPath("MainWindowBackupConnected")));
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    ASSERT_FALSE(chosen.empty()) << "two rows listed";
    EXPECT_TRUE(connected);
    EXPECT_TRUE(_driver.boxes().empty());
}

// Folders the backup tab cannot use: one it may not read lists nothing, and a group descriptor naming a
// missing member is left out; no message shows and nothing is written.
TEST_F(MainWindowServicesTest, TheBackupTabListsNothingItCannotOpen) {
    const std::string locked = _root.file("locked"), group = _root.file("group");
    writeBackupFolder(locked);
    // Done after the files are written, since nothing could be created in the folder afterwards.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    writeBackupFolder(group);
    // A group descriptor that refers to a storage file which is not in the folder. The two valid
    // backups beside it must still be listed.
    std::ofstream(group + "/missing.strgx")
        << "{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"11111111-2222-3333-4444-555555555555\","
           "\"LastRecordingSectionID\":1,\"StorageFiles\":[\"missing.strg\"]}";
    const std::string descriptorBefore = bytesOf(group + "/missing.strgx");
    struct Case {
        std::string folder;
        std::set<std::wstring> names;
    };
    const Case cases[] = {{locked, {}}, {group, {L"a.strg", L"b.strg"}}};
    std::vector<std::set<std::wstring>> listed;
    bool refused = false;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        auto& page = *dynamic_cast<ConnectBackupPage*>(dialog.page(ConnectionDialog::kBackupPage));
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Lives for one turn of the loop, so the rights are dropped while the folder is probed
            // and listed and are back before the next turn.
            const FilePermissionsEnforced enforced;
            if (i == 0) {
                // Tries the folder itself, because dropping the rights may have failed. The result
                // for the locked folder counts only if opening it was really refused.
                DIR* dir = opendir(locked.c_str());
                refused = enforced.held() && !dir;
                if (dir) {
                    closedir(dir);
                }
            }
            platform::ui::sendMessage(page.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectBackupPage::kBrowseButton, 0);
            std::set<std::wstring> names;
            for (int row = 0; row < page.list().getItemCount(); ++row) {
                names.insert(page.list().getItemText(row, 0));
            }
            listed.push_back(names);
        }
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
    });
    // The choosers are answered in the order given here, which has to match the order in which the
    // loop above presses Browse.
    for (const Case& c : cases) {
        _driver.chooseFile(c.folder);
    }
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        mainWindow().changeMode(Zezoz2Dlg::kPlaybackMode);
        mainWindow().runConnectionDialog(1, true);
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // Gives the owner access again after the run; without it the folder's content could not be
    // listed or removed by an ordinary user.
    chmod(locked.c_str(), 0700);
    ASSERT_EQ(listed.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Where the thread can still read the folder its backups may be listed, so that case is
        // passed over with a note and the group case is still checked.
        if (i == 0 && !refused) {
            std::cout << "[  SKIPPED ] the unreadable folder: this thread keeps the right to read any folder\n";
            continue;
        }
        EXPECT_EQ(listed[i], cases[i].names) << cases[i].folder;
    }
    EXPECT_TRUE(_driver.boxes().empty()) << "no message";
    EXPECT_EQ(bytesOf(group + "/missing.strgx"), descriptorBefore) << "nothing written to the descriptor";
}

// The storage tab lists a recorder disk attached to this computer (a loop device over a disk image), and
// Connect plays it through the real handler.
TEST_F(MainWindowServicesTest, ConnectOnTheStorageTabPlaysTheChosenDisk) {
    DiskImage image(32, 65536);
    {
        // The scope ends the storage's use of the image before the loop device is attached to the
        // same file.
        DiskStorage storage(image.path().c_str());
        storage.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = 65536;
        parameter.recorderType = RecorderType::Backup;
        parameter.repositoryID = UniqueID("2B7C5E1A-90D4-4F3B-8E6A-1C2D3E4F5A6B");
        storage.format(parameter);
        RecordingWriter writer(storage);
        // The section is begun before the groups are written and closed in the recording table
        // before the storage itself is closed, so the disk looks like one a recorder has finished
        // with.
        storage.beginSection(1);
        writer.writeGroups(DateTime(2024, 3, 9, 8, 0, 0, 0), 3, 3);
        storage.recordingTable().closeSection();
        ASSERT_TRUE(storage.close(true));
    }
    const LoopDevice device(image.path());
    // Attaching needs rights that a build machine may not grant. An empty path says so, and the
    // test is skipped before the program is started.
    if (device.path().empty()) {
        GTEST_SKIP() << "loop devices are refused here";
    }
    const std::wstring disk = platform::sys::utf8ToWide(device.path());
    bool listed = false, connected = false;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        auto& page = *dynamic_cast<ConnectStoragePage*>(dialog.page(ConnectionDialog::kStoragePage));
        // The operator picks the last tab, Storage.
        dialog.tab().setCurSel(dialog.tab().getItemCount() - 1);
        // Selecting a tab in code does not send the notification that a click would. The dialog
        // changes its page on that message, so it is built and sent by hand.
        platform::ui::NMHDR header{dialog.tab().handle(), ConnectionDialog::kTab, platform::ui::TCN_SELCHANGE};
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_NOTIFY, ConnectionDialog::kTab,
                                  reinterpret_cast<platform::ui::LPARAM>(&header));
        EXPECT_EQ(dialog.currentPageKey(), ConnectionDialog::kStoragePage);
        int row = -1;
        // The disks are looked up while the dialog is already open. The wait ends when the
        // device's row is there and the dialog accepts input again. The row is found by its path,
        // since this computer may have other disks.
        listed = pumpUntil([&] {
            for (int each = 0; each < page.list().getItemCount(); ++each) {
                if (page.list().getItemText(each, 0) == disk) {
                    row = each;
                }
            }
            return row >= 0 && dialog.isWindowEnabled();
        });
        if (listed) {
            page.list().setItemState(row, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
        }
        dialog.widget()->grab().save(QString::fromStdString(pngPath("MainWindowStorageChosen")));
        // Cancels when the disk was not found, so that the dialog still closes and the checks at
        // the end can report it.
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND,
                                  listed ? platform::ui::IDOK : platform::ui::IDCANCEL, 0);
    });
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        window.changeMode(Zezoz2Dlg::kPlaybackMode);
        window.runConnectionDialog(1, false);
        connected = pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; });
        EXPECT_EQ(window.playbackSource(), Zezoz2Dlg::kLocalStorageSource);
        // A disk is played by its device path, in the same address field that holds the file's
        // path for a backup.
        EXPECT_EQ(window.control().GetPlaybackSiteInfo(0).address, disk);
        EXPECT_TRUE(pumpUntil([&] {
            CalendarSearchPanel* panel = window.calendarPanel();
            return panel && panel->calendar().getRecordedDays().count(Date(2024, 3, 9));
        }));
        window.widget()->grab().save(QString::fromStdString(pngPath("MainWindowStorageConnected")));
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(listed) << "the loop device is a row";
    EXPECT_TRUE(connected);
    EXPECT_TRUE(_driver.boxes().empty());
}

// Started to play a recorder's backup, the program opens the connection dialog in playback on its backup
// tab.
TEST_F(MainWindowServicesTest, ThePlaybackBackupStartOpensTheDialogOnTheBackupTab) {
    // Collects one pair for each dialog shown, so a dialog opened twice would be noticed as well
    // as one not opened.
    std::vector<std::pair<int32_t, int32_t>> opened;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        opened.emplace_back(dialog.mode(), dialog.currentPageKey());
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
    });
    // Waits for the dialog's callback and not for the login, because the program opens this dialog
    // by itself after the login.
    _driver.finally([&] { return !opened.empty(); }, [&] { closeMainWindow(); });
    EXPECT_EQ(runProgram({"/service:playbackbackup"}), Zezoz2App::kExitClosed);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(1, static_cast<int32_t>(ConnectionDialog::kBackupPage)));
}

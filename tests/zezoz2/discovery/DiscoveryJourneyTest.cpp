// The operator meets a recorder announced on the local network, in the real application with a real
// discovery daemon (confined to lo in namespaces of the test's own) and the recorder simulator behind the
// announcement: the found tab, its cameras, the prompted connection with the integration server told, the
// stored site from "Add...", a dropped link, the withdrawn announcement and a camera dropped on a tile.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/SiteContainer.h"
#include "appdata/UserContainer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/com/Variant.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "support/SqliteShell.h"
#include "support/avahi/DiscoveryDaemons.h"
#include "support/ims/ImsSimulator.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using platform::com::Variant;
using platform::ui::HTREEITEM;

namespace {

// Dereferences without a check, so it may be called only while the program has its main window.
Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

// Gives each of the 16 cameras its own colour: red steps with camera % 4, green with the group of
// four, blue with the group of eight. Camera 5 gets red 0x30 + 0x40 = 0x70, green 0x30 + 0x90 =
// 0xC0 and blue 0x30, so 0x70C030. From camera 16 on, blue would keep rising and the values would
// need checking against the byte range.
uint32_t colourOf(int32_t camera) {
    return (0x30u + 0x40u * static_cast<uint32_t>(camera % 4)) << 16 |
           (0x30u + 0x90u * static_cast<uint32_t>((camera / 4) % 2)) << 8 |
           (0x30u + 0x30u * static_cast<uint32_t>(camera / 8));
}

// Compares channel by channel; a difference of 28 still passes and 29 fails. The colours of two
// cameras differ by at least 48 in some channel, so the exact colour of one is not accepted for
// another.
bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

// Walks the top level only, so a camera below a recorder is not matched. The 0 for no match serves
// as the sign that a recorder has left the tab.
HTREEITEM itemNamed(AutoSiteTreeBox& tree, const std::wstring& name) {
    for (HTREEITEM item = tree.getRootItem(); item; item = tree.getNextSiblingItem(item)) {
        if (tree.getItemText(item) == name) {
            return item;
        }
    }
    return 0;
}

// One entry per direct child in tree order, so the size of the result is also the number of
// cameras shown. An entry stays -1 if the tree reports no image.
std::vector<int> childImages(AutoSiteTreeBox& tree, HTREEITEM item) {
    std::vector<int> images;
    for (HTREEITEM child = tree.getChildItem(item); child; child = tree.getNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.getItemImage(child, image, selected);
        images.push_back(image);
    }
    return images;
}

int imageOf(AutoSiteTreeBox& tree, HTREEITEM item) {
    int image = -1, selected = -1;
    tree.getItemImage(item, image, selected);
    return image;
}

// Texts and fonts are switched together, on singletons shared by the whole process, so a test that
// changes the language has to set it back for what follows.
void useLanguage(int32_t languageId) {
    LanguageIdentifier::getInstance()->setLanguage(languageId);
    FontFactory::getInstance()->setLanguage(languageId);
}

// Prepares everything the program reads at its start: the ini file and a user database with an
// operator. The recorder, its stream and the integration server run as members beside the program,
// and the tests steer the dialogs through the driver inherited from ProgramFixture.
class DiscoveryJourneyTest : public ProgramFixture {
protected:
    DiscoveryJourneyTest() {
        // Members are constructed before this body runs, so the port of the simulator is already
        // known when it is written as Port2.
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=\nPort1=\nAddress2=127.0.0.1\nPort2=" +
                 std::to_string(_ims.port()) + "\n");
        // An operator whose login reaches the integration server.
        std::filesystem::create_directories(dataFile(""));
        // The operator is stored and the database closed again during setup, before a test calls
        // runProgram. The name and password must match those typed by the login steps below.
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        users.close();
    }

    // The recorder has 16 cameras while the tests announce v=8. The difference shows where a
    // number comes from: the found tab follows the announcement, the wall follows the connected
    // recorder.
    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 16;
        return config;
    }
    static LiveStreamer::Options options() {
        LiveStreamer::Options options;
        options.colour = colourOf;
        return options;
    }

    void save(const std::string& name) { grabMainWindowWithMessages().save(QString::fromStdString(pngPath(name))); }

    // Whether the tiles of the 4 x 4 wall show their cameras (-1: any).
    bool tilesShow(const std::vector<int32_t>& cameras, const std::string& name) {
        // Every poll starts again from true with a fresh picture, so all requested tiles have to
        // match in the same frame, not one after another.
        bool all = false;
        pumpUntil([&] {
            const QImage image = grabMainWindowWithMessages();
            all = true;
            const platform::ui::CWnd* control = platform::ui::CWnd::fromHandle(mainWindow().control().window());
            // The control's corner goes through global coordinates into those of the main window,
            // because the grabbed picture starts at the main window's corner.
            const QRect area(mainWindow().widget()->mapFromGlobal(control->widget()->mapToGlobal(QPoint(0, 0))),
                             control->widget()->size());
            // Tiles are numbered row by row. In an 800 x 600 area a tile is 200 x 150, and tile 5
            // lies in column 1, row 1, so the sampled point is 200 + 100 = 300 across and 150 + 75
            // + 8 = 233 down from the area's corner.
            const int width = area.width() / 4, height = area.height() / 4;
            for (size_t tile = 0; tile < cameras.size(); ++tile) {
                if (cameras[tile] >= 0) {
                    const QPoint middle(area.left() + static_cast<int>(tile % 4) * width + width / 2,
                                        area.top() + static_cast<int>(tile / 4) * height + height / 2 + 8);
                    // QImage::pixel carries alpha in its top byte; the mask leaves the 0xRRGGBB
                    // form that colourOf returns.
                    all = all && near(image.pixel(middle) & 0xFFFFFF, colourOf(cameras[tile]));
                }
            }
            // Saved inside the poll so that the stored picture is the very frame that matched.
            if (all) {
                image.save(QString::fromStdString(pngPath(name)));
            }
            return all;
        });
        // After a timeout the last state is saved under the same name, so a failed run leaves a
        // picture to look at.
        if (!all) {
            save(name);
        }
        return all;
    }

    // The account step of a prompt with its picture: the "Add..." button shows, and, when asked, stores the
    // recorder with the typed account first.
    ModalDriver::LoginStep prompt(const std::string& picture, bool add, bool& addShown) {
        // The step runs later, when the dialog is open. The picture name is therefore captured by
        // value, while addShown is written through a reference and must outlive the program run.
        return [this, picture, add, &addShown](LoginDialog& dialog) {
            auto* combo = qobject_cast<QComboBox*>(dialog.getDlgItem(LoginDialog::kUserCombo)->widget());
            combo->lineEdit()->setText("admin");
            qobject_cast<QLineEdit*>(dialog.getDlgItem(LoginDialog::kPasswordEdit)->widget())->setText("1234");
            auto* addButton = qobject_cast<QAbstractButton*>(dialog.getDlgItem(LoginDialog::kAddButton)->widget());
            // Read before any button is pressed, while the dialog is still up.
            addShown = addButton && addButton->isVisible();
            dialog.widget()->grab().save(QString::fromStdString(pngPath(picture)));
            if (add && addButton) {
                // The account is already typed here, so the stored site can take it over. Qt runs
                // click handlers before click returns, so OK below is pressed after the handling
                // of this button; the caller has to queue a step for the site editor beforehand.
                addButton->click();
            }
            qobject_cast<QAbstractButton*>(dialog.getDlgItem(platform::ui::IDOK)->widget())->click();
        };
    }

    DiscoveryDaemons _daemons;
    // Made after the daemons, so that they listen inside the daemons' network.
    RecorderSimulator _recorder{config()};
    // Built from the recorder, so it has to be declared after it; destruction in reverse order
    // then ends the stream first.
    LiveStreamer _stream{_recorder, options()};
    ims::ImsSimulator _ims;
};

} // namespace

// The steps run as written, 1, 2, 3, 6, 5, 4, 7, and lean on each other: the link must be down
// before the menu can connect and prompt again, the announcement must still stand while that menu
// is used, and the dropped camera needs the site stored by "Add...".
TEST_F(DiscoveryJourneyTest, AnAnnouncedRecorderIsFoundConnectedStoredAndWatched) {
    if (!_daemons.available()) {
        std::cerr << "SKIPPED: no private discovery daemon: " << _daemons.reason() << std::endl;
        GTEST_SKIP() << "no private discovery daemon: " << _daemons.reason();
    }
    auto address = _daemons.publishAddress("rec1.local", "127.0.0.1");
    ASSERT_TRUE(address) << _daemons.reason();
    auto service = _daemons.publishService("Front DVR", Zeroconf::kServiceType, "rec1.local", _recorder.port(),
                                           {"v=8", "a=4"});
    ASSERT_TRUE(service) << _daemons.reason();

    // These live outside the journey because they are filled while the program runs and checked
    // after it has ended.
    bool addShownEnglish = false, addShownKorean = false;
    std::wstring lostMessage, lostReason;
    _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
    // A failed ASSERT returns from the function it stands in. With the steps in a lambda it leaves
    // only the journey, and the caller still closes the main window, so runProgram can return.
    const auto journey = [&] {
        Zezoz2Dlg& window = mainWindow();
        window.showLeftPanel(true);
        window.showTreeTab(Zezoz2Dlg::kFoundTab);
        AutoSiteTreeBox& tree = *window.autoSiteTree();
        // 1. The found tab lists the recorder; selecting it shows its 8 cameras.
        HTREEITEM item = 0;
        // The condition also stores the handle, which the following steps use. The wait is long
        // because a real daemon has to deliver the announcement.
        ASSERT_TRUE(pumpUntil([&] { return (item = itemNamed(tree, L"Front DVR")) != 0; }, 20000));
        save("MainWindowFoundTab");
        tree.selectItem(item);
        // The children appear after the selection, eight of them from the announced v=8.
        ASSERT_TRUE(pumpUntil([&] { return childImages(tree, item).size() == 8; }));
        tree.expand(item, platform::ui::TVE_EXPAND);
        save("MainWindowFoundTabResolved");

        // 2. Connect from its menu: the prompt, the recorder's login, the wall and the tree's images.
        _driver.login(prompt("FoundRecorderPrompt-en", false, addShownEnglish));
        // The prompt's step is queued before the command, since the command is what brings the
        // prompt up.
        tree.runMenuCommand(item, AutoSiteTreeBox::kConnectCommand);
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1; }));
        // Accepting the connection and logging in are separate moments, so the login is waited for
        // before its user name is read.
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connection(0)->loggedIn(); }));
        EXPECT_EQ(_recorder.connection(0)->lastLogin().plainUserId, "admin");
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // Tile n is expected to show camera n on all 16 tiles, although the announcement spoke of
        // 8.
        std::vector<int32_t> all(16);
        for (int32_t tile = 0; tile < 16; ++tile) {
            all[tile] = tile;
        }
        EXPECT_TRUE(tilesShow(all, "MainWindowFoundConnected"));
        EXPECT_TRUE(pumpUntil([&] { return imageOf(tree, item) >= 6; })) << imageOf(tree, item);
        // The parentheses make this eight entries of value 9, not the pair 8 and 9. The tree keeps
        // its eight announced cameras even when the wall shows sixteen.
        EXPECT_EQ(childImages(tree, item), std::vector<int>(8, 9));

        // 3. The system log and the integration server know of the connection.
        const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
        // The sqlite shell separates columns with a bar, so this looks for type 47 with a message
        // that begins with the recorder's name and address.
        EXPECT_NE(log.find("47|Front DVR (127.0.0.1)"), std::string::npos) << log;
        EXPECT_TRUE(pumpUntil([&] {
            // The received events are read anew at every poll and searched as a whole, so other
            // events before or after the wanted one do no harm.
            for (const ims::Request& event : _ims.received("ReportEvent")) {
                if (event.fields.at(u"EventType") == u"DeviceLiveStarted" &&
                    event.fields.at(u"DeviceAddress") == u"127.0.0.1") {
                    return true;
                }
            }
            return false;
        }));

        // 6. A link the recorder drops shows its reason; the next connection asks for the account again.
        window.control().setProperty(0x15, Variant::boolean(false));
        _recorder.connection(0)->close();
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kIdle; }));
        // Without any message the text stays empty and the comparison after the run fails, instead
        // of front() being called on an empty vector.
        const std::vector<std::wstring> messages = shownMessages();
        lostMessage = messages.empty() ? L"" : messages.front();
        // Fetched before the switch to Korean below, in the same language as the message it is
        // compared with.
        lostReason = Zezoz2Dlg::disconnectReasonText(2);
        save("MainWindowFoundLinkLost");
        // The grabbed pictures include messages, so one left standing could cover the tiles
        // sampled later.
        window.control().HideMessage();

        // 5. "Add..." in the second prompt, in Korean, stores the recorder as a site.
        _driver.dialog<SiteSetupDialog>([](SiteSetupDialog& editor) {
            // The editor is accepted as it comes up, so the row checked at the end shows what was
            // filled in from the announcement and the typed account.
            qobject_cast<QAbstractButton*>(editor.getDlgItem(platform::ui::IDOK)->widget())->click();
        });
        _driver.login(prompt("FoundRecorderPrompt-ko", true, addShownKorean));
        useLanguage(1042);
        // The language is changed around this one command, so the prompt it opens is Korean and
        // the remaining steps are back in English.
        tree.runMenuCommand(item, AutoSiteTreeBox::kConnectCommand);
        useLanguage(1033);
        // The count includes the connection closed in step 6, so the second login makes it 2.
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 2; }));
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));

        // 4. The withdrawn announcement takes the recorder out of the tab.
        service->kill();
        // From here on the earlier item handle is stale and is not used again.
        EXPECT_TRUE(pumpUntil([&] { return itemNamed(tree, L"Front DVR") == 0; }, 20000));

        // 7. Camera 3 of the stored site dropped on tile 5 shows there.
        Site stored;
        {
            // The container is read under its mutex and the site is copied out, so the lock is
            // already released when the drop makes the window work with sites.
            SiteContainer& sites = *SiteContainer::getInstance();
            MutexLock lock(sites.mutex());
            for (const auto& [id, site] : sites.records()) {
                if (std::string(site->getName()) == "Front DVR") {
                    stored = *site;
                }
            }
        }
        // If no record matched, stored is still a default Site; the check stops the journey before
        // that is dropped.
        ASSERT_EQ(std::string(stored.getName()), "Front DVR");
        ConnectionSiteCameraItem drop;
        drop.site() = stored;
        drop.setScreen(5);
        drop.setCamera(3);
        // The item lives on this stack and only its address travels in the message. That holds
        // because sendMessage returns after the window has handled it; a posted message would find
        // the item gone.
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_DROP_SITE_CAMERA,
                                  reinterpret_cast<platform::ui::WPARAM>(&drop), 0);
        // Eight entries check the upper two rows. Camera 3 now shows twice, on its own tile 3 and
        // on tile 5, and the neighbours keep their cameras.
        EXPECT_TRUE(tilesShow({0, 1, 2, 3, 4, 3, 6, 7}, "MainWindowFoundDropped"));
    };
    // The journey waits for the login to the integration server, because step 3 expects the server
    // to be told of the connection.
    _driver.finally([] { return mainWindow().isImsLoggedIn(); }, [&] {
        journey();
        closeMainWindow();
    });
    // Up to here steps were only queued; the whole journey happens inside this call.
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(addShownEnglish);
    EXPECT_TRUE(addShownKorean);
    EXPECT_EQ(_driver.loginDialogs(), 3) << "the operator's login and two prompts";
    EXPECT_EQ(lostMessage, L"Front DVR: " + lostReason);
    // The comparison covers the whole output, so it also proves that exactly one site was stored.
    // The user is the account typed into the prompt.
    EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT name, address, live_port, user FROM sites;"),
              "Front DVR|127.0.0.1|" + std::to_string(_recorder.port()) + "|admin\n");
}

// The dialog's step collects its findings in locals and presses a button at the end; the journey
// then follows the connection in the main window, and the collected values are checked after the
// program has closed.
TEST_F(DiscoveryJourneyTest, TheFoundTabOfTheConnectionDialogResolvesTheSelectedRecorderAndConnectsIt) {
    if (!_daemons.available()) {
        std::cerr << "SKIPPED: no private discovery daemon: " << _daemons.reason() << std::endl;
        GTEST_SKIP() << "no private discovery daemon: " << _daemons.reason();
    }
    // Without the integration server the connect command opens the live form, with its found tab.
    writeIni(defaultIni());
    auto address = _daemons.publishAddress("rec1.local", "127.0.0.1");
    ASSERT_TRUE(address) << _daemons.reason();
    auto service = _daemons.publishService("Front DVR", Zeroconf::kServiceType, "rec1.local", _recorder.port(),
                                           {"v=8", "a=4"});
    ASSERT_TRUE(service) << _daemons.reason();

    // The starting values are the failing ones, so a dialog that never opens cannot pass the
    // checks at the end.
    int32_t mode = -1;
    bool resolvedBefore = true, resolved = false;
    std::string resolvedAddress;
    int32_t resolvedPort = 0;
    _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        mode = dialog.mode();
        const auto& tabs = ConnectionDialog::tabsOf(dialog.mode());
        int tab = 0;
        // The position of the found tab depends on the dialog's mode, so it is looked up by its
        // key.
        while (tab < static_cast<int>(tabs.size()) && tabs[static_cast<size_t>(tab)].key != ConnectionDialog::kAutoSitePage) {
            ++tab;
        }
        dialog.tab().setCurSel(tab);
        // By the rules of Win32 a selection made from code sends no TCN_SELCHANGE, so the notice a
        // user's click would cause is sent by hand to make the dialog change its page.
        platform::ui::NMHDR header{dialog.tab().handle(), ConnectionDialog::kTab, platform::ui::TCN_SELCHANGE};
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_NOTIFY, ConnectionDialog::kTab,
                                  reinterpret_cast<platform::ui::LPARAM>(&header));
        ConnectPage& page = *dialog.page(ConnectionDialog::kAutoSitePage);
        SortableListCtrl& list = page.list();
        // The announcement may reach the browser after the dialog opened: the page follows it.
        int row = -1;
        const bool listed = pumpUntil([&] {
            for (int each = 0; each < list.getItemCount(); ++each) {
                if (list.getItemText(each, 0) == L"Front DVR") {
                    row = each;
                }
            }
            return row >= 0;
        }, 20000);
        if (listed) {
            // The row's item data is the pointer to the service itself, so its state can be
            // watched directly while the page resolves it.
            auto* record = reinterpret_cast<ZeroconfService*>(list.getItemData(row));
            // Has to be read before the row is selected, as the selection starts the resolve.
            resolvedBefore = record->isUsable();
            list.setItemState(row, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
            resolved = pumpUntil([&] { return record->isUsable(); });
            resolvedAddress = record->site().getAddress();
            resolvedPort = record->site().getLivePort();
            dialog.widget()->grab().save(QString::fromStdString(pngPath("ConnectionDialogFoundTab")));
            // Queued before the button below is pressed, because that press leads to the account
            // prompt.
            _driver.login(ModalDriver::typeAndOk(L"admin", L"1234"));
        }
        // Connect; without a listed row it closes the dialog.
        const uint32_t button = listed ? platform::ui::IDOK : platform::ui::IDCANCEL;
        qobject_cast<QAbstractButton*>(dialog.getDlgItem(button)->widget())->click();
    });
    const auto journey = [&] {
        Zezoz2Dlg& window = mainWindow();
        // The dialog and its step run inside this call, which is why resolved can be tested on the
        // next line.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4106, 0);
        ASSERT_TRUE(resolved);
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1; }));
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connection(0)->loggedIn(); }));
        EXPECT_EQ(_recorder.connection(0)->lastLogin().plainUserId, "admin");
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        std::vector<int32_t> all(16);
        for (int32_t tile = 0; tile < 16; ++tile) {
            all[static_cast<size_t>(tile)] = tile;
        }
        EXPECT_TRUE(tilesShow(all, "ConnectionDialogFoundConnected"));
    };
    // No integration server is configured here, so the start signal is a signed-in operator with a
    // name rather than the server login the other test waits for.
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        journey();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(resolvedBefore) << "only the selection resolves the row";
    EXPECT_TRUE(resolved);
    EXPECT_EQ(resolvedAddress, "127.0.0.1");
    EXPECT_EQ(resolvedPort, _recorder.port());
    EXPECT_EQ(_driver.loginDialogs(), 2) << "the operator's login and the account prompt";
}

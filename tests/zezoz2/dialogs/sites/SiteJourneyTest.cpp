// The operator's road through the left panel of the real program, logged in as the default operator, with
// the recorder simulator on 127.0.0.1: a site and its group made in the editors, found in the tree,
// connected from the tree's menu and one of its cameras dragged out; then the panel's commands at the
// table's limit, on a camera item, on a group and against a database that refuses writes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "fixtures/DialogOperator.h"
#include "fixtures/ProgramFixture.h"
#include "support/SqliteShell.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Database.h"
#include "appdata/GroupContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Window.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/ConnectionDropTarget.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;
using E = SiteSetupDialog;
namespace Layout = zezoz2::MainWindowLayout;

namespace {

// Walks through the whole program from login to exit and checks the outcome in the tree, the site
// table, the database file and the pixels on screen. Each test queues a login and a final step in
// _driver, then calls runProgram, which runs the program until the main window is closed. The
// final step waits until a user is logged in, sends commands to the main window, and has _operator
// answer the dialogs, menus and boxes they open. Those answers must be queued before the command,
// because the command doesn't return until its dialog has closed. At its end the step sets walked
// and closes the main window.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// One colour per camera: red rises and blue falls by 12 with each number, while green stays put.
// Camera 0 is 0x2090E0 and camera 15 is 0xD4902C. Sixteen cameras fit, as red ends at 212 and blue
// at 44, so neither channel leaves its byte.
uint32_t colourOf(int32_t camera) {
    return (0x20u + 0x0Cu * static_cast<uint32_t>(camera)) << 16 | 0x90u << 8 | (0xE0u - 0x0Cu * static_cast<uint32_t>(camera));
}

// Compares channel by channel and allows a difference of 28 in each, which leaves room for small
// colour shifts on the way to the screen. The channels are cast to int first, since an unsigned
// difference would wrap instead of going negative.
bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

// The stand-in for the main window behind a drop target: the site-camera items dropped on it.
class DropWindow : public CWnd {
public:
    // A real window is needed because the drop target reaches it by its handle. The drop point
    // (10, 10) used later lies inside its 50 by 50 area.
    DropWindow() { create(L"", L"", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0); }
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == Zezoz2Dlg::WM_DROP_SITE_CAMERA) {
            // The message carries a pointer to the item in wParam. The camera number and site name
            // are copied out while the message is being handled, so nothing recorded depends on
            // how long the item lives.
            const auto* item = reinterpret_cast<AbstractSiteCameraItem*>(wParam);
            dropped.push_back({item->getCamera(), item->site().getName()});
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    std::vector<std::pair<int32_t, std::string>> dropped;
};

// Records the camera numbers that the drop target reports while a block is dragged over it;
// dragged sites are ignored.
class CameraListener : public IConnectionDropListener {
public:
    void siteDragging(CPoint) override {}
    int16_t cameraDragging(int32_t camera, CPoint) override {
        cameras.push_back(camera);
        return 5;
    }
    int16_t dragStopped(bool, CPoint) override { return 5; }
    std::vector<int32_t> cameras;
};

class SiteJourneyTest : public ProgramFixture {
protected:
    // config() and options() are static because they run before the members exist. While _operator
    // still has queued steps, _driver leaves the windows to it; otherwise both would try to answer
    // the same dialog.
    SiteJourneyTest() : _recorder(config()), _stream(_recorder, options()) {
        // The editors, menus and boxes of the walk are the operator's.
        _driver.leaveTo([this] { return !_operator.done(); });
    }

    static RecorderConfig config() {
        RecorderConfig config;
        // Sixteen matches the 4 by 4 tiles that tilesShow samples and the 0xFFFF video mask the
        // connection waits for.
        config.cameraCount = 16;
        return config;
    }
    static LiveStreamer::Options options() {
        LiveStreamer::Options options;
        options.colour = colourOf;
        return options;
    }

    // Usable only while the program runs, since it goes through the current main window.
    static SiteTreeBox& tree() { return *mainWindow().siteTree(); }
    // Sent, not posted: the handler, with any dialog it opens, has finished when this returns. It
    // also bypasses the button, so a command can be tried while its button is disabled.
    static void command(uint32_t id) { sendMessage(mainWindow().getSafeHwnd(), WM_COMMAND, id, 0); }
    static bool enabled(uint32_t id) { return mainWindow().button(id)->isWindowEnabled(); }
    QImage shown(const std::string& name) {
        // Several rounds, because handling one message can queue further layout or paint work that
        // has to be done before the picture is taken.
        for (int i = 0; i < 3; ++i) {
            pumpMessages();
        }
        const QImage picture = mainWindow().widget()->grab().toImage();
        picture.save(QString::fromStdString(pngPath(name)));
        return picture;
    }
    // Whether every one of the 16 tiles shows its camera's colour, with the left panel open.
    bool tilesShow(const std::string& name) {
        const QImage image = shown(name);
        const Lnf& theme = *OemIdentifier::getInstance()->getLnf();
        // The viewer's area depends on the panel being open, which the first flag says, so the
        // tiles are looked for only where the program lays them out in that state.
        const CRect viewer = Layout::viewerRect(theme, CSize(image.width(), image.height()), {true, false});
        const int width = viewer.width() / 4, height = viewer.height() / 4;
        for (int32_t tile = 0; tile < 16; ++tile) {
            // Samples one pixel per tile, 8 below its centre. Tile 6, for example, is column 2 of
            // row 1, so the point is 2.5 tile widths from the left and 1.5 tile heights plus 8
            // from the top.
            const uint32_t pixel = image.pixel(viewer.left + (tile % 4) * width + width / 2,
                                               viewer.top + (tile / 4) * height + height / 2 + 8);
            // QImage::pixel returns alpha in the top byte, which the mask removes before the
            // comparison.
            if (!near(pixel & 0xFFFFFF, colourOf(tile))) {
                return false;
            }
        }
        return true;
    }
    static void rightClick(HTREEITEM item) {
        auto* view = qobject_cast<QTreeView*>(tree().widget());
        const CPoint centre = tree().getItemRect(item).centerPoint();
        // A tree view takes its mouse events through its viewport, so the item's centre is
        // converted from the view's coordinates to the viewport's.
        const QPoint at = view->viewport()->mapFrom(view, QPoint(centre.x, centre.y));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }

    // Must stay ahead of _stream, which is built on it and has to be destroyed before it.
    RecorderSimulator _recorder;
    LiveStreamer _stream;
    DialogOperator _operator;
};

} // namespace

TEST_F(SiteJourneyTest, ASiteMadeInTheEditorIsFoundInItsGroupConnectedFromTheMenuAndDraggedOut) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Set at the very end of the walk. A failed ASSERT only leaves the lambda, so this flag shows
    // whether the walk reached its last step.
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        command(4118);
        ASSERT_TRUE(tree().isWindowVisible());
        // With nothing selected in the tree a site can be added, but there is none to edit.
        EXPECT_TRUE(enabled(4139));
        EXPECT_FALSE(enabled(4140));
        const QString port = QString::number(_recorder.port());
        _operator.then([port](QWidget* dialog) {
            DialogOperator::type(dialog, E::kNameEdit, "Front");
            DialogOperator::type(dialog, E::kAddressEdit, "127.0.0.1");
            DialogOperator::type(dialog, E::kPortEdit, port);
            // Has to come before the user and password are typed, because those boxes are disabled
            // until automatic login is on.
            DialogOperator::click(dialog, E::kAutoLogin);
            DialogOperator::type(dialog, E::kUserCombo, "admin");
            DialogOperator::type(dialog, E::kPasswordEdit, "1234");
            // The group editor opens and closes inside this click, answered by the callback queued
            // next. The new group is therefore already chosen when OK is clicked.
            DialogOperator::click(dialog, E::kCreateGroup);
            DialogOperator::click(dialog, IDOK);
        });
        _operator.then([](QWidget* group) {
            DialogOperator::type(group, GroupSetupDialog::kNameEdit, "Floor 1");
            DialogOperator::click(group, IDOK);
        });
        command(4139);
        ASSERT_TRUE(_operator.done());

        // Both rows are on disk, the password enciphered.
        const std::string groups = sqliteShell(dataFile("app.db"), "SELECT id, name FROM site_group;");
        const std::string sites = sqliteShell(dataFile("app.db"), "SELECT name, address, live_port, user, password, groupId FROM sites;");
        // The shell separates columns with "|", so the text before the first one is the group's
        // id. It isn't known beforehand and is used to check the site's row.
        const std::string groupId = groups.substr(0, groups.find('|'));
        // Comparing the whole output also shows that there is exactly one group row.
        EXPECT_EQ(groups, groupId + "|Floor 1\n");
        // Position 0 means that the row begins with these columns in this order.
        EXPECT_EQ(sites.find("Front|127.0.0.1|" + port.toStdString() + "|"), 0u) << sites;
        EXPECT_EQ(sites.find("1234"), std::string::npos) << sites;
        // groupId is the last column selected, so the id must stand between a separator and the
        // end of the row.
        EXPECT_NE(sites.find("|" + groupId + "\n"), std::string::npos) << sites;

        // The tree shows the group, the site inside it and its 16 cameras.
        const HTREEITEM group = tree().getRootItem();
        ASSERT_TRUE(tree().isGroupItem(group));
        EXPECT_EQ(tree().getItemText(group), L"Floor 1");
        const HTREEITEM site = tree().getChildItem(group);
        ASSERT_TRUE(tree().isSiteItem(site));
        EXPECT_EQ(tree().getItemText(site), L"Front (127.0.0.1)");
        // The id is kept because item handles don't outlast a rebuild of the tree, and the site
        // has to be found again after connecting.
        const UniqueID siteId = tree().nodeOf(site)->id;
        std::vector<HTREEITEM> cameras;
        for (HTREEITEM camera = tree().getChildItem(site); camera; camera = tree().getNextSiblingItem(camera)) {
            cameras.push_back(camera);
        }
        ASSERT_EQ(cameras.size(), 16u);
        // Captions count from 1 and camera numbers from 0, so the item at index 3 is CAM4.
        EXPECT_EQ(tree().getItemText(cameras[3]), L"CAM4");
        tree().expand(site, TVE_EXPAND);
        shown("SiteJourneyTree");

        // Right-click, then Connect: the simulator sees the login and the tiles show their cameras.
        _operator.then(DialogOperator::choose(languageText("IDS_CONNECT")));
        rightClick(site);
        ASSERT_TRUE(_operator.done());
        // The login and the video arrive over the network while messages are pumped, so this waits
        // for one connection with all 16 bits of the video mask set.
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1 && _stream.videoMask(0) == 0xFFFF; }));
        EXPECT_TRUE(_recorder.connection(0)->loggedIn());
        // Pictures reach the screen later than the mask is set, so the tiles are polled. Each
        // attempt overwrites the same PNG, which leaves the last one on disk.
        EXPECT_TRUE(pumpUntil([&] { return tilesShow("SiteJourneyLive"); }));

        // Camera 3 dragged out reaches the drop target as a site-camera item of camera 3.
        DropWindow dropWindow;
        CameraListener listener;
        ConnectionDropTarget target(dropWindow.handle(), [] { return 0; });
        target.setListener(&listener);
        // The recorder's camera information rebuilt the site's camera items: the fourth is taken anew.
        HTREEITEM camera3 = tree().getChildItem(tree().findSiteItem(siteId));
        // Three steps from the first child, camera 0, lead to camera 3. The loop stops early if
        // there are fewer items, and the check after it then fails instead of a null handle being
        // used.
        for (int i = 0; i < 3 && camera3; ++i) {
            camera3 = tree().getNextSiblingItem(camera3);
        }
        ASSERT_NE(camera3, 0u);
        const std::vector<uint8_t> block = tree().dragBlock(camera3);
        // A result other than 0 means that the target accepts the block. The same block is then
        // dropped, as in a real drag.
        EXPECT_NE(target.onDragEnter(block, CPoint(10, 10)), 0u);
        target.onDrop(block, CPoint(10, 10));
        // Exactly one entry: entering and dropping together reported the camera to the listener
        // once.
        EXPECT_EQ(listener.cameras, std::vector<int32_t>{3});
        EXPECT_EQ(dropWindow.dropped, (std::vector<std::pair<int32_t, std::string>>{{3, "Front"}}));
        walked = true;
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// 2999 sites in one table: the limit, a camera item's group, a group removed without its members and a
// database that refuses writes.
TEST_F(SiteJourneyTest, TheCommandsFollowTheLimitTheSelectionAndFailedWrites) {
    // The folder must exist before a database file can be created in it. All of this is prepared
    // before runProgram, so the program finds it at startup.
    std::filesystem::create_directories(dataFile(""));
    UniqueID floor = UniqueID::valueOf("");
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        // Opened here so that the containers set up their tables and take the first records. They
        // are closed again before the shell writes to the same file and the program opens it.
        sites.open(dataFile("app.db"), false);
        GroupContainer& groups = *GroupContainer::getInstance(0);
        groups.open(dataFile("app.db"));
        auto group = std::make_unique<Group>(Group::kSiteGroup);
        group->setName("Floor");
        floor = group->getId();
        ASSERT_TRUE(groups.add(group));
        auto lobby = std::make_unique<Site>();
        lobby->setName("Lobby");
        lobby->setAddress("10.0.0.1");
        lobby->setGroupId(floor);
        ASSERT_TRUE(sites.add(lobby));
        sites.close();
        groups.close();
    }
    const std::string floorText = idText(floor);
    // The recursion yields 1 to 2998, which with Lobby makes 2999 sites, one below the limit. The
    // number padded to 12 digits gives each row its own id: row 1 ends in 000000000001. These rows
    // name no group, so Lobby remains the group's only site.
    ASSERT_EQ(std::system(("sqlite3 '" + dataFile("app.db") +
                           "' \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2998) "
                           "INSERT INTO sites (id, name, address, live_port, playback_port, setup_port, auto_login, "
                           "layout, camera_count, audio_count, sensor_count, alarm_count) SELECT "
                           "printf('00000000-0000-4000-8000-%012d', i), 'Site ' || i, '10.1.0.1', 9000, 9001, 9002, "
                           "0, 0, 16, 16, 16, 16 FROM n;\"")
                              .c_str()),
              0);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        command(4118);
        const auto count = [] {
            SiteContainer& sites = *SiteContainer::getInstance();
            // The records belong to the running program, so the container's mutex is held while
            // they are counted.
            MutexLock lock(sites.mutex());
            return sites.records().size();
        };
        ASSERT_EQ(count(), 2999u);
        const HTREEITEM group = tree().findGroupItem(floor);
        ASSERT_TRUE(group);
        const HTREEITEM lobby = tree().getChildItem(group);
        // Selects Lobby's first camera. A camera item allows adding, but neither editing nor
        // removing.
        tree().selectItem(tree().getChildItem(lobby));
        EXPECT_TRUE(enabled(4139));
        EXPECT_FALSE(enabled(4140));
        EXPECT_FALSE(enabled(4141));
        // Both commands are sent although their buttons are disabled, so the handlers themselves
        // have to refuse them. No answer is queued, and no box may appear.
        command(4140);
        command(4141);
        EXPECT_TRUE(_operator.boxes().empty());

        // Add on a camera item: the new site joins the camera's group; then the table is full.
        _operator.then([](QWidget* dialog) {
            DialogOperator::type(dialog, E::kNameEdit, "Annex");
            DialogOperator::type(dialog, E::kAddressEdit, "10.0.0.9");
            DialogOperator::click(dialog, IDOK);
        });
        command(4139);
        ASSERT_TRUE(_operator.done());
        ASSERT_EQ(count(), 3000u);
        // Adding leaves the new site selected, so the selection gives its item.
        const HTREEITEM annex = tree().getSelectedItem();
        EXPECT_EQ(tree().getItemText(annex), L"Annex (10.0.0.9)");
        ASSERT_TRUE(tree().isSiteItem(annex));
        const UniqueID annexId = tree().nodeOf(annex)->id;
        // No group was chosen in the dialog: it came from the site of the selected camera.
        EXPECT_EQ(tree().getParentItem(annex), group);
        // 2999 + 1 reaches the limit of 3000. The button is disabled, and the command sent past it
        // must leave the table unchanged too.
        EXPECT_FALSE(enabled(4139));
        command(4139);
        EXPECT_EQ(count(), 3000u);
        shown("SiteCommandsFull");

        // Remove on a site: the question names it; No keeps it.
        tree().selectItem(annex);
        // Clicks No explicitly, because answerBox is used below to agree to the same question.
        _operator.then([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        command(4141);
        ASSERT_EQ(_operator.boxes().size(), 1u);
        EXPECT_EQ(_operator.boxes()[0], L"Do you want to remove Annex (10.0.0.9)?");
        EXPECT_EQ(count(), 3000u);

        // A database that refuses writes: a warning, and the table and the tree as they were.
        {
            Database locker;
            locker.open(dataFile("app.db"), 0, false);
            // A second connection holds an exclusive lock, so the program's own write to the file
            // fails until the rollback.
            locker.execute("BEGIN EXCLUSIVE;");
            tree().selectItem(annex);
            // Two boxes are expected: the question whether to remove the site, then the warning
            // that it couldn't be saved.
            _operator.then(DialogOperator::answerBox());
            _operator.then(DialogOperator::answerBox());
            command(4141);
            ASSERT_TRUE(_operator.done());
            EXPECT_EQ(_operator.boxes().back(), languageText("IDS_CANNOT_SAVE"));
            EXPECT_EQ(count(), 3000u);
            // The same handle, not merely the same id, so the item was not removed and inserted
            // again.
            EXPECT_EQ(tree().findSiteItem(annexId), annex);
            // Releases the lock; the group removal below has to write to the same file.
            locker.execute("ROLLBACK;");
        }

        // Removing the group without its members leaves both sites in the table with no group.
        tree().selectItem(group);
        EXPECT_TRUE(enabled(4141));
        // OK is clicked without ticking the box for deleting the members, which starts unchecked,
        // so the sites themselves stay.
        _operator.then([](QWidget* dialog) { DialogOperator::click(dialog, IDOK); });
        command(4141);
        ASSERT_TRUE(_operator.done());
        EXPECT_EQ(count(), 3000u);
        EXPECT_FALSE(tree().findGroupItem(floor));
        EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT count(*) FROM site_group;"), "0\n");
        EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT count(*) FROM sites WHERE groupId='" + floorText + "';"), "0\n");
        ASSERT_TRUE(tree().findSiteItem(annexId));
        // A parent of 0 means that the site now stands at the top level of the tree.
        EXPECT_EQ(tree().getParentItem(tree().findSiteItem(annexId)), 0u);
        shown("SiteCommandsUngrouped");
        walked = true;
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// The left panel of the program in Korean: groups, sites and cameras, then narrowed by the search box.
TEST_F(SiteJourneyTest, TheLeftPanelIsPicturedInKorean) {
    std::filesystem::create_directories(dataFile(""));
    {
        ::Setup& setup = *::Setup::getInstance();
        // The language is written and the file closed before runProgram, so the program comes up
        // in Korean. The value goes in through a batch, which has to be committed.
        setup.open(dataFile("setup.db"));
        SetupBatch batch(setup);
        batch.database().setInt(kSetupLanguage, 1042);
        batch.commit(0);
        setup.close();
        SiteContainer& sites = *SiteContainer::getInstance();
        sites.open(dataFile("app.db"), false);
        GroupContainer& groups = *GroupContainer::getInstance(0);
        groups.open(dataFile("app.db"));
        auto group = std::make_unique<Group>(Group::kSiteGroup);
        group->setName("1층");
        const UniqueID floor = group->getId();
        ASSERT_TRUE(groups.add(group));
        // Two sites go into the group and the third stays outside, so the picture shows both kinds
        // of place in the tree.
        for (const auto& [name, grouped] : {std::pair{"정문", true}, std::pair{"주차장", true}, std::pair{"사무실", false}}) {
            auto site = std::make_unique<Site>();
            site->setName(name);
            site->setAddress("10.0.0.7");
            site->setCameraCount(4);
            if (grouped) {
                site->setGroupId(floor);
            }
            ASSERT_TRUE(sites.add(site));
        }
        sites.close();
        groups.close();
    }
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        // Confirms that the stored language took effect before the pictures are taken.
        EXPECT_EQ(languageText("IDS_EDIT"), L"편집");
        command(4118);
        const HTREEITEM group = tree().getRootItem();
        EXPECT_EQ(tree().getItemText(group), L"1층");
        tree().expand(group, TVE_EXPAND);
        // The first site is expanded as well, so that its cameras are in the picture.
        tree().expand(tree().getChildItem(group), TVE_EXPAND);
        shown("SitePanelKorean");
        // Of the three names only "정문" contains this syllable. "사무실" has the similar but different
        // "무".
        mainWindow().siteSearchBox()->setWindowText(L"문");
        command(4158);
        pumpMessages();
        // With the filter applied the site itself is the first root item, without its group above
        // it, and its text gains a number that starts at 001.
        EXPECT_EQ(tree().getItemText(tree().getRootItem()), L"001 : 정문 (10.0.0.7)");
        shown("SitePanelKoreanFiltered");
        walked = true;
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

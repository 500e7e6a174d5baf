// The operator's road through the favorite tab of the real program against two recorder simulators on
// 127.0.0.1: a favorite composed in the editor from both recorders, found on disk and in its group,
// connected from the tree's menu with the nine cameras on the wall, marked while on screen, and dropped on
// the viewer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <QMessageBox>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <thread>

#include "fixtures/DialogOperator.h"
#include "fixtures/ProgramFixture.h"
#include "support/SqliteShell.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Sequence.h"
#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/SiteContainer.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Window.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/ConnectionDropTarget.h"
#include "zezoz2/dialogs/favorites/FavoriteGroupSetupDialog.h"
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;
using E = FavoriteGroupSetupDialog;
namespace Layout = zezoz2::MainWindowLayout;

namespace {

// Dereferences the pointer without a check, so it and the fixture helpers built on it belong
// inside the body given to _driver.finally, where the main window exists.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Closes the main window when the walk ends, a failed assertion included, so that the program returns.
struct WindowCloser {
    ~WindowCloser() { closeMainWindow(); }
};

// Recorder A's cameras in blues, recorder B's in reds, no two alike.
uint32_t colourA(int32_t camera) {
    // The red byte carries the camera: camera 3 gives 0x20 + 0x30 = 0x50, hence 0x5090E0. The sum
    // fits its byte up to camera 13; a higher number would spill past bit 23.
    return (0x20u + 0x10u * static_cast<uint32_t>(camera)) << 16 | 0x90u << 8 | 0xE0u;
}
uint32_t colourB(int32_t camera) {
    // Here the green byte carries the camera in steps of 12: camera 3 gives 0x20 + 0x24 = 0x44,
    // hence 0xE04430. Camera 15, the last of recorder B, gives 0xD4 and still fits the byte.
    return 0xE0u << 16 | (0x20u + 0x0Cu * static_cast<uint32_t>(camera)) << 8 | 0x30u;
}

// Compares blue, green and red separately and ignores the top byte. A difference of 24 in a
// channel still passes and 25 fails: 0x5A88D0 is near 0x5090E0, with differences of 10, 8 and 16.
bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        // The bytes are cast to int before the subtraction, since an unsigned difference would
        // wrap instead of going negative for std::abs.
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 24) {
            return false;
        }
    }
    return true;
}

// Only the colour function is set; the other options keep their defaults. It is a plain function
// pointer, so a colour function can't capture state.
LiveStreamer::Options colours(uint32_t (*colour)(int32_t)) {
    LiveStreamer::Options options;
    options.colour = colour;
    return options;
}

RecorderConfig recorder(uint8_t cameras) {
    RecorderConfig config;
    config.cameraCount = cameras;
    return config;
}

// Runs the real program against two simulated recorders, A with 8 cameras and B with 16, each with
// a streamer painting a known colour per camera. A test first registers its walk with
// _driver.finally and then calls runProgram, which is where the walk executes. Inside it, dialogs
// opened by a command are handled by steps queued on _operator beforehand, while logins and boxes
// outside those steps are answered by _driver.
class FavoriteJourneyTest : public ProgramFixture {
protected:
    FavoriteJourneyTest()
        : _a(recorder(8)), _b(recorder(16)), _streamA(_a, colours(colourA)), _streamB(_b, colours(colourB)) {
        // The predicate holds while _operator still has steps to run, so a queued step gets its
        // dialog before the driver does. A step left unused would keep the predicate true, which
        // is one reason the walks assert done() after a command.
        _driver.leaveTo([this] { return !_operator.done(); });
    }

    // A stored site of a simulator that logs in by itself, its cameras titled.
    UniqueID storeSite(const std::string& name, RecorderSimulator& simulator, int32_t cameras) {
        auto site = std::make_unique<Site>();
        site->setName(name);
        site->setAddress("127.0.0.1");
        site->setLivePort(simulator.port());
        site->setCameraCount(cameras);
        // Cameras are numbered from 0 but titled from 1, so camera 3 of "Site B" is titled "Site B
        // 4".
        for (int32_t camera = 0; camera < cameras; ++camera) {
            site->setCameraTitle(camera, name + " " + std::to_string(camera + 1));
        }
        // The stored account is what lets the connection go through without a prompt; the 64-tile
        // test leaves this call out and gets the account dialog.
        site->setCredentials("admin", true, "1234");
        // The id is read before add(), which receives the owning pointer by reference and may take
        // the site out of it.
        const UniqueID id = site->getId();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return id;
    }

    static FavoriteTreeBox& tree() { return *mainWindow().favoriteTree(); }
    // sendMessage returns only after the command is handled, including a modal dialog it opens.
    // The operator's steps must therefore be queued before this call, and their results can be
    // checked right after it.
    static void command(uint32_t id) { sendMessage(mainWindow().getSafeHwnd(), WM_COMMAND, id, 0); }
    static bool enabled(uint32_t id) { return mainWindow().button(id)->isWindowEnabled(); }
    static int imageOf(HTREEITEM item) {
        // The -1 remains if the tree gives no image, so a missing image can't pass for image 0.
        int image = -1, selected = -1;
        tree().getItemImage(item, image, selected);
        return image;
    }
    // With the default channel the site's own item is returned; otherwise the child at that
    // zero-based position, so channel 3 steps over three siblings to the fourth camera. The result
    // is null when no site has that text or it has too few children.
    static HTREEITEM siteItem(E& dialog, const std::wstring& site, int32_t channel = -1) {
        CTreeCtrl& sites = dialog.siteTree();
        for (HTREEITEM item = sites.getRootItem(); item; item = sites.getNextSiblingItem(item)) {
            if (sites.getItemText(item) == site) {
                HTREEITEM child = channel < 0 ? item : sites.getChildItem(item);
                for (int32_t i = 0; i < channel && child; ++i) {
                    child = sites.getNextSiblingItem(child);
                }
                return child;
            }
        }
        return 0;
    }
    // Writes the selected bit of every row, not just the wanted one, so an earlier selection can't
    // remain and redirect the next Add. A row outside 0 to kSlots - 1 clears the selection.
    static void selectRow(E& dialog, int32_t row) {
        for (int32_t i = 0; i < E::kSlots; ++i) {
            dialog.slotList().setItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    // The item's rectangle is taken in the coordinates of the tree widget, while the click goes to
    // its viewport, so the point is mapped first. A step for the menu has to be queued before this
    // call, as the menu opens in response to the click.
    void rightClick(HTREEITEM item) {
        auto* view = qobject_cast<QTreeView*>(tree().widget());
        const CPoint centre = tree().getItemRect(item).centerPoint();
        const QPoint at = view->viewport()->mapFrom(view, QPoint(centre.x, centre.y));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }
    // Whether tiles 0 to 7 show A's cameras 0 to 7 and tile 8 B's camera 3, in the 4 x 4 wall.
    bool wallShowsTheNine(const std::string& name) {
        // Lets pending messages, painting among them, be handled before the window is grabbed.
        for (int i = 0; i < 3; ++i) {
            pumpMessages();
        }
        const QImage image = mainWindow().widget()->grab().toImage();
        // Saved before the pixels are checked, so a wall that never matches still leaves a
        // picture. Under pumpUntil each attempt overwrites the one before, and the last state
        // remains.
        image.save(QString::fromStdString(pngPath(name)));
        const Lnf& theme = *OemIdentifier::getInstance()->getLnf();
        // The viewer is computed from the size of the grabbed image, so the sample points follow
        // the window's actual size.
        const CRect viewer = Layout::viewerRect(theme, CSize(image.width(), image.height()), {true, false});
        const int width = viewer.width() / 4, height = viewer.height() / 4;
        for (int32_t tile = 0; tile < 9; ++tile) {
            // Samples each tile 8 pixels below its centre and masks off the alpha byte. With a
            // viewer of 800 by 600 at the origin, tile 5 is in column 1 and row 1 and is read at x
            // = 200 + 100 = 300 and y = 150 + 75 + 8 = 233.
            const uint32_t pixel = image.pixel(viewer.left + (tile % 4) * width + width / 2,
                                               viewer.top + (tile / 4) * height + height / 2 + 8) & 0xFFFFFF;
            if (!near(pixel, tile < 8 ? colourA(tile) : colourB(3))) {
                return false;
            }
        }
        return true;
    }
    // Each mask has one bit per camera: 0xFF is cameras 0 to 7 and 0x8 is camera 3 alone. Equality
    // also rejects a recorder sending cameras no slot asked for. The counts are tested first, so a
    // mask is read only for a connection that already exists.
    bool bothLive() {
        return _a.connectionCount() >= _seenA + 1 && _b.connectionCount() >= _seenB + 1 &&
               _streamA.videoMask(_seenA) == 0xFF && _streamB.videoMask(_seenB) == 0x8;
    }

    // The simulators are declared before the streamers built on them: members are constructed in
    // this order and destroyed in reverse, so a streamer never outlives its recorder.
    RecorderSimulator _a;
    RecorderSimulator _b;
    LiveStreamer _streamA;
    LiveStreamer _streamB;
    // Connections made before the attempt under test, which is also the index of the next one.
    // With one earlier connection the value is 1, and bothLive() waits for a second and reads the
    // mask at index 1.
    size_t _seenA = 0;
    size_t _seenB = 0;
    DialogOperator _operator;
};

} // namespace

TEST_F(FavoriteJourneyTest, AFavoriteOfTwoRecordersIsComposedStoredConnectedMarkedAndDropped) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Set only on the last line of the walk. A failed ASSERT merely returns from the lambda, and a
    // walk that never starts fails nothing by itself, so this flag is what shows after runProgram
    // that the end was reached.
    bool walked = false;
    // A user name in the Authorizer means the login has gone through; until then the walk doesn't
    // start.
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        // Declared first, so it is destroyed last, after the other locals of the walk and on each
        // early return.
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a, 8);
        const UniqueID b = storeSite("Site B", _b, 16);
        command(4118);
        command(4137);
        ASSERT_TRUE(tree().isWindowVisible());
        // 4139 adds a favorite and needs no selection; 4140 edits the selected one and so is
        // disabled while the tree has none.
        EXPECT_TRUE(enabled(4139));
        EXPECT_FALSE(enabled(4140)) << "nothing selected";

        // Add: "Lobby" in a new group "Floor 1", site A from slot 0 and B's camera 4 into slot 9.
        _operator.then([](QWidget* window) {
            auto& dialog = dynamic_cast<E&>(*CWnd::fromWidget(window));
            DialogOperator::type(window, E::kNameEdit, "Lobby");
            DialogOperator::click(window, E::kNewGroup);
            // Adding a site's own item spreads its cameras over consecutive slots from the
            // selected row, here cameras 0 to 7 into slots 0 to 7. Adding a camera item fills just
            // the selected row.
            dialog.siteTree().selectItem(siteItem(dialog, L"Site A"));
            selectRow(dialog, 0);
            DialogOperator::click(window, E::kAddButton);
            dialog.siteTree().selectItem(siteItem(dialog, L"Site B", 3));
            selectRow(dialog, 8);
            DialogOperator::click(window, E::kAddButton);
            DialogOperator::click(window, IDOK);
        });
        // Answers the group dialog that the kNewGroup click in the step before opens, so it has to
        // be queued before the command as well.
        _operator.then([](QWidget* group) {
            DialogOperator::type(group, GroupSetupDialog::kNameEdit, "Floor 1");
            DialogOperator::click(group, IDOK);
        });
        command(4139);
        ASSERT_TRUE(_operator.done());

        // On disk: the row, its group and its 64 slots.
        const std::string file = dataFile("app.db");
        const std::string groupId = sqliteShell(file, "SELECT id FROM favorite_group WHERE name='Floor 1';");
        ASSERT_FALSE(groupId.empty());
        EXPECT_EQ(sqliteShell(file, "SELECT name, layout, groupId FROM favorites;"), "Lobby|0|" + groupId);
        // Builds one text column of 64 "id:camera" pairs separated by spaces, so that a single
        // query gives the whole row. Columns count from 1 and slots from 0: cam9 belongs to slot
        // 8.
        std::string query = "SELECT ";
        for (int32_t slot = 1; slot <= 64; ++slot) {
            query += "cam" + std::to_string(slot) + "_id || ':' || cam" + std::to_string(slot) + (slot < 64 ? " || ' ' || " : "");
        }
        std::string row = sqliteShell(file, query + " FROM favorites;");
        std::vector<std::string> cells;
        // Splits at spaces and line ends. For the last pair end may be npos; substr then stops at
        // the end of the text, and the next search from npos finds nothing and ends the loop.
        for (size_t at = 0; (at = row.find_first_not_of(" \n", at)) != std::string::npos;) {
            const size_t end = row.find_first_of(" \n", at);
            cells.push_back(row.substr(at, end - at));
            at = end;
        }
        ASSERT_EQ(cells.size(), 64u) << row;
        for (int32_t slot = 0; slot < 8; ++slot) {
            EXPECT_EQ(cells[slot], idText(a) + ":" + std::to_string(slot));
        }
        EXPECT_EQ(cells[8], idText(b) + ":3");
        for (int32_t slot = 9; slot < 64; ++slot) {
            // An unused slot still holds an id, but one that no stored site has. The first 36
            // characters are the id in its usual text form, which cuts off the colon and the
            // camera.
            EXPECT_EQ(SiteContainer::getInstance()->find(UniqueID::valueOf(cells[slot].substr(0, 36).c_str())), nullptr)
                << slot;
        }

        // The tree shows "Lobby" under "Floor 1".
        const HTREEITEM group = tree().getRootItem();
        ASSERT_TRUE(tree().isGroupItem(group));
        EXPECT_EQ(tree().getItemText(group), L"Floor 1");
        const HTREEITEM lobby = tree().getChildItem(group);
        ASSERT_TRUE(tree().isFavoriteItem(lobby));
        EXPECT_EQ(tree().getItemText(lobby), L"Lobby");
        EXPECT_EQ(imageOf(lobby), FavoriteTreeBox::kFavoriteImage);

        // Right click, then Connect: both recorders log in and send the slots' cameras.
        _operator.then(DialogOperator::choose(languageText("IDS_CONNECT")));
        rightClick(lobby);
        ASSERT_TRUE(_operator.done());
        ASSERT_TRUE(pumpUntil([&] { return bothLive(); }));
        EXPECT_TRUE(_a.connection(0)->loggedIn());
        EXPECT_TRUE(_b.connection(0)->loggedIn());
        EXPECT_TRUE(pumpUntil([&] { return wallShowsTheNine("FavoriteJourneyWall"); }));

        // Marked while on screen, and its group with it; unmarked after the disconnection.
        ASSERT_TRUE(pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kConnected; }));
        EXPECT_EQ(imageOf(lobby), FavoriteTreeBox::kConnectedImage);
        // A group's image is an even base plus 1 when expanded: 0 and 1 unmarked, 2 and 3 marked.
        // Subtracting the expansion leaves 2 for a marked group, whether the tree shows it open or
        // closed.
        const int expanded = tree().getItemState(group, TVIS_EXPANDED) ? 1 : 0;
        EXPECT_EQ(imageOf(group) - expanded, 2);
        tree().expand(group, TVE_EXPAND);
        pumpMessages();
        mainWindow().widget()->grab().save(QString::fromStdString(pngPath("FavoriteJourneyMarked")));
        // Disconnecting with 4107 asks in a message box first, so its answer has to be waiting.
        _operator.then(DialogOperator::answerBox());
        command(4107);
        ASSERT_TRUE(pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kIdle; }));
        EXPECT_EQ(imageOf(lobby), FavoriteTreeBox::kFavoriteImage);
        // The expansion is read again because the group was opened for the picture in between:
        // image 1 minus 1 gives the unmarked base 0.
        EXPECT_EQ(imageOf(group) - (tree().getItemState(group, TVIS_EXPANDED) ? 1 : 0), 0);
        EXPECT_EQ(mainWindow().connectedFavorite(), nullptr);

        // "Lobby" dragged onto the viewer connects it the same way.
        _seenA = _a.connectionCount();
        _seenB = _b.connectionCount();
        // The bytes a drag of this item would carry are handed straight to the drop target, so no
        // mouse drag has to be simulated.
        const std::vector<uint8_t> block = tree().dragBlock(lobby);
        ASSERT_FALSE(block.empty());
        ConnectionDropTarget& target = mainWindow().control().dropTarget();
        // A result other than 0 means the target accepts the block at this point.
        EXPECT_NE(target.onDragEnter(block, CPoint(100, 100)), 0u);
        target.onDrop(block, CPoint(100, 100));
        ASSERT_TRUE(pumpUntil([&] { return bothLive(); }));
        EXPECT_TRUE(pumpUntil([&] { return wallShowsTheNine("FavoriteJourneyDropped"); }));
        EXPECT_TRUE(pumpUntil([&] { return imageOf(lobby) == FavoriteTreeBox::kConnectedImage; }));
        walked = true;
    });
    // The steps registered above run inside this call, which returns once the walk's WindowCloser
    // has closed the window.
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// A favorite whose 64 tiles all show one recorder that does not log in by itself: one account prompt for
// all of them; Cancel connects nothing; a running sequence never asks.
TEST_F(FavoriteJourneyTest, SixtyFourTilesOfOneRecorderAskOnceAndCancelConnectsNothing) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        // Stored without credentials, unlike the sites of storeSite(), which is what makes the
        // connection ask for an account.
        auto site = std::make_unique<Site>();
        site->setName("Site A");
        site->setAddress("127.0.0.1");
        site->setLivePort(_a.port());
        site->setCameraCount(8);
        const UniqueID a = site->getId();
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        Favorite wall;
        wall.setName("Wall");
        wall.setLayout(9);
        for (int32_t slot = 0; slot < Favorite::kSlots; ++slot) {
            wall.setSlotSite(slot, a);
            // Eight tiles share each camera: slots 5, 13 and 21 all show camera 5. The recorder is
            // therefore expected to send 8 cameras over one connection, not 64.
            wall.setSlotCamera(slot, slot % 8);
        }
        // The item lives on the stack and its address travels in the message. That works because
        // sendMessage returns only after the handler is done; a posted message would read a dead
        // object.
        const auto connect = [&] {
            ConnectionFavoriteItem item;
            item.favorite() = wall;
            sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_FAVORITE, reinterpret_cast<WPARAM>(&item), 0);
        };
        // The login to the program itself has already been counted, so later checks are made
        // relative to this number.
        const int prompts = _driver.loginDialogs();

        // The account typed once serves the 64 tiles, in the 64-tile layout.
        _driver.login(ModalDriver::typeAndOk(L"admin", L"1234"));
        connect();
        EXPECT_EQ(_driver.loginDialogs(), prompts + 1);
        ASSERT_TRUE(pumpUntil([&] { return _a.connectionCount() == 1 && _streamA.videoMask(0) == 0xFF; }));
        // The favorite's layout 9 appears as layout 7 in the main window: the two use different
        // numbers and can't be compared directly.
        EXPECT_EQ(mainWindow().screenLayout(), 7);
        ASSERT_TRUE(pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_NE(mainWindow().connectedFavorite(), nullptr);
        EXPECT_EQ(mainWindow().connectedFavorite()->getId(), wall.getId());

        // Cancel skips every tile of the recorder: nothing connects.
        _driver.answer(QMessageBox::Yes);
        _driver.login(ModalDriver::cancel());
        connect();
        EXPECT_EQ(_driver.loginDialogs(), prompts + 2);
        ASSERT_TRUE(pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kIdle; }));
        for (int i = 0; i < 3; ++i) {
            pumpMessages();
        }
        mainWindow().widget()->grab().save(QString::fromStdString(pngPath("FavoriteNotFound")));
        // Still the one connection from before: the cancelled prompt didn't reach the recorder
        // even once.
        EXPECT_EQ(_a.connectionCount(), 1u);
        EXPECT_EQ(mainWindow().connectedFavorite(), nullptr);

        // A sequence showing the favorite asks nothing; the recorder then refuses the empty account.
        Favorite stored = wall;
        // The sequence entry below refers to wall.getId(), so the stored copy has to carry the
        // same id as wall.
        auto owned = std::make_unique<Favorite>(stored);
        ASSERT_TRUE(FavoriteContainer::getInstance()->add(owned));
        auto tour = std::make_unique<SequenceGroup>();
        tour->setName("Walls");
        tour->setTime(30);
        tour->addEntry({kSequenceFavorite, wall.getId()});
        const UniqueID tourId = tour->getId();
        ASSERT_TRUE(SequencesContainer::getInstance()->add(tour));
        LiveSequencer::getInstance()->setUsesGroups(true);
        LiveSequencer::getInstance()->setGroup(tourId);
        mainWindow().startSequence();
        // A second connection shows that the sequence reached the recorder; the unchanged prompt
        // count after it shows that it did so without asking.
        ASSERT_TRUE(pumpUntil([&] { return _a.connectionCount() >= 2; }));
        EXPECT_EQ(_driver.loginDialogs(), prompts + 2);
        mainWindow().stopSequence();
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// The favorite tab's commands: Add takes the slots from the stored sites on screen and none from a found
// recorder's tiles, the 1000th favorite is the last, Edit works on a copy and Remove asks by name.
TEST_F(FavoriteJourneyTest, TheCommandsTakeTheWallStopAtTheLimitAndAskBeforeRemoving) {
    std::filesystem::create_directories(dataFile(""));
    {
        // Opening the container creates the favorites table, and closing it releases the database
        // before the sqlite3 command writes to it. Both happen before the program starts and loads
        // the rows.
        FavoriteContainer& favorites = *FavoriteContainer::getInstance();
        favorites.open(dataFile("app.db"));
        favorites.close();
    }
    // Builds a distinct id and name for each row: i = 7 gives 00000000-0000-4000-8000-000000000007
    // and "Kept 7".
    std::string columns = "id, name, description, layout", values = "printf('00000000-0000-4000-8000-%012d', i), "
                                                                     "'Kept ' || i, '', 0";
    for (int32_t slot = 1; slot <= Favorite::kSlots; ++slot) {
        columns += ", cam" + std::to_string(slot);
        values += ", 0";
    }
    // The recursive query counts from 1 to 998 and inserts one favorite per number, which leaves
    // room for exactly two before the limit of 1000. The SQL stands in double quotes for the
    // shell, so its own literals use single quotes.
    ASSERT_EQ(std::system(("sqlite3 '" + dataFile("app.db") +
                           "' \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 998) "
                           "INSERT INTO favorites (" + columns + ") SELECT " + values + " FROM n;\"")
                              .c_str()),
              0);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        // Holds the container's mutex only while the size is read; the size is returned by value,
        // so nothing refers to the records after the lock is gone.
        const auto count = [] {
            FavoriteContainer& favorites = *FavoriteContainer::getInstance();
            MutexLock lock(favorites.mutex());
            return favorites.records().size();
        };
        ASSERT_EQ(count(), 998u);
        const UniqueID a = storeSite("Site A", _a, 8);
        command(4118);
        command(4137);

        // Site A on the wall: Add fills slot i from tile i.
        ConnectionSiteItem request;
        // Copies the stored site into the request by id; an unknown id would fail here rather than
        // connect an empty site.
        ASSERT_TRUE(mainWindow().findSite(a, request.site()));
        sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&request), 0);
        ASSERT_TRUE(pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kConnected; }));
        std::vector<int32_t> filled;
        _operator.then([&](QWidget* window) {
            auto& dialog = dynamic_cast<E&>(*CWnd::fromWidget(window));
            for (int32_t slot = 0; slot < E::kSlots; ++slot) {
                // Checks the site as well as the kind, so that only slots taken from site A's
                // tiles are collected, in slot order.
                if (dialog.slot(slot).kind == E::SlotItem::kCamera && dialog.slot(slot).site == a) {
                    filled.push_back(dialog.slot(slot).channel);
                }
            }
            DialogOperator::type(window, E::kNameEdit, "From the wall");
            DialogOperator::click(window, IDOK);
        });
        command(4139);
        ASSERT_TRUE(_operator.done());
        // Tiles 8 to 15 ask for cameras the recorder does not have: the editor shows its first camera there.
        ASSERT_GE(filled.size(), 8u);
        for (size_t slot = 0; slot < filled.size(); ++slot) {
            EXPECT_EQ(filled[slot], slot < 8 ? static_cast<int32_t>(slot) : 0) << slot;
        }
        ASSERT_EQ(count(), 999u);
        EXPECT_TRUE(enabled(4139));

        // A found recorder on the wall (its account typed at the prompt) gives no slot; this is the 1000th.
        _driver.answer(QMessageBox::Yes);
        _driver.login(ModalDriver::typeAndOk(L"admin", L"1234"));
        ConnectionAutoSiteItem found;
        found.site().setName("Found");
        found.site().setAddress("127.0.0.1");
        found.site().setLivePort(_b.port());
        sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_AUTO_SITE, reinterpret_cast<WPARAM>(&found), 0);
        ASSERT_TRUE(pumpUntil([&] { return _b.connectionCount() == 1 && _b.connection(0)->loggedIn(); }));
        // The -1 tells a step that never ran from an editor with no empty slot, which would give
        // 0.
        int32_t none = -1;
        _operator.then([&](QWidget* window) {
            auto& dialog = dynamic_cast<E&>(*CWnd::fromWidget(window));
            none = 0;
            for (int32_t slot = 0; slot < E::kSlots; ++slot) {
                none += dialog.slot(slot).kind == E::SlotItem::kEmpty ? 1 : 0;
            }
            DialogOperator::type(window, E::kNameEdit, "Found wall");
            DialogOperator::click(window, IDOK);
        });
        command(4139);
        ASSERT_TRUE(_operator.done());
        EXPECT_EQ(none, E::kSlots);
        ASSERT_EQ(count(), 1000u);
        EXPECT_FALSE(enabled(4139));
        // No step is queued, because no editor may open here.
        command(4139);
        EXPECT_EQ(count(), 1000u) << "the command does nothing at the limit";

        // Edit on a copy: Cancel leaves the stored favorite as it was.
        const HTREEITEM wall = tree().findFavoriteItem([&] {
            FavoriteContainer& favorites = *FavoriteContainer::getInstance();
            MutexLock lock(favorites.mutex());
            for (const auto& [id, favorite] : favorites.records()) {
                if (favorite->getName() == "From the wall") {
                    return id;
                }
            }
            return UniqueID();
        }());
        ASSERT_TRUE(wall);
        tree().selectItem(wall);
        EXPECT_TRUE(enabled(4140));
        EXPECT_TRUE(enabled(4141));
        _operator.then([](QWidget* window) {
            DialogOperator::type(window, E::kNameEdit, "Changed");
            DialogOperator::click(window, IDCANCEL);
        });
        command(4140);
        ASSERT_TRUE(_operator.done());
        EXPECT_EQ(tree().getItemText(wall), L"From the wall");

        // Remove asks with the name; No keeps it, Yes removes it.
        _operator.then([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        command(4141);
        ASSERT_EQ(_operator.boxes().size(), 1u);
        EXPECT_EQ(_operator.boxes()[0], L"Do you want to remove From the wall?");
        EXPECT_EQ(count(), 1000u);
        _operator.then([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        command(4141);
        EXPECT_EQ(count(), 999u);
        // With 999 favorites left there is room for one again, so Add comes back without a
        // restart.
        EXPECT_TRUE(enabled(4139));
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

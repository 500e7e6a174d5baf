// The live sequence of the real program against recorder simulators on 127.0.0.1: a sequence of a site and
// a favorite made on the settings page, run from the sequence button for its dwell, and stopped; a refused
// login and a deleted entry on the way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "fixtures/DialogOperator.h"
#include "fixtures/PageHost.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Sequence.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/SiteContainer.h"
#include "platform/ui/Window.h"
#include "support/DebugCapture.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/setup/SequenceGroupSetupPage.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"
#include "zezoz2/dialogs/setup/SequenceSetupPage.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;
using Clock = std::chrono::steady_clock;

namespace {
// Starts the whole program and makes its checks in a walk that the driver runs once a user is
// logged in. The stored sites lead to two simulators, and their connection counts, logins and
// closes tell which entry is on screen. A walk sets up a sequence through a settings page or
// directly in its container, starts it with the sequence button and waits with pumpUntil, which
// keeps events and timers going; another press stops it. The fixture classes build on each other,
// varying the brand and whether recorder B accepts logins. A failed ASSERT only leaves the walk's
// lambda, so a walked flag tells the test whether the end was reached.
constexpr DISPID kReconnectable = 0x15;

// Dereferences the pointer without a check, so it may be called only while the program has its
// main window, as it does during a walk.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Closes the main window when the walk ends, a failed assertion included, so that the program returns.
struct WindowCloser {
    ~WindowCloser() { closeMainWindow(); }
};

// With 0 the recorder accepts logins, which is how A is always set up; another value is forced as
// the login result.
RecorderConfig recorder(int32_t refusal = 0) {
    RecorderConfig config;
    config.cameraCount = 8;
    config.forcedLoginResult = refusal;
    return config;
}

// Every camera sends the same plain grey, as the tests look at connections and not at pictures.
LiveStreamer::Options grey() {
    LiveStreamer::Options options;
    options.colour = [](int32_t) { return 0x808080u; };
    return options;
}

// The sequence button pressed by the operator: it toggles, then its command runs.
void pressSequenceButton() {
    // An ASSERT in a helper returns from the helper only; the caller goes on.
    auto* button = dynamic_cast<ImageCheckButton*>(mainWindow().button(4143));
    ASSERT_NE(button, nullptr);
    button->setChecked(!button->isChecked());
    // The message is sent and not posted, so the handler has run when this returns. A menu the
    // handler opens is therefore answered from inside this call, and its chooser has to be armed
    // beforehand.
    sendMessage(mainWindow().getSafeHwnd(), WM_COMMAND, 4143, 0);
}

// Chooses the entry of the next owner-drawn menu to open, as a click on it would, while the caller keeps
// the answer's timer.
[[nodiscard]] std::unique_ptr<QTimer> chooseInNextMenu(const std::wstring& text, std::vector<std::wstring>& offered) {
    // The timer fires inside the menu's own event loop, where the caller is blocked. The caller
    // must keep both the timer and the offered vector alive until the menu has been answered.
    auto timer = std::make_unique<QTimer>();
    // The lambda holds a plain pointer because the unique_ptr moves to the caller; the QTimer
    // itself stays where it is.
    QTimer* look = timer.get();
    look->callOnTimeout([look, text, &offered] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = dynamic_cast<PopupMenu*>(CWnd::fromWidget(widget));
            if (!menu || !widget->isVisible()) {
                continue;
            }
            // Stopped before anything is sent, so a tick during the click cannot answer a second
            // time.
            look->stop();
            // All texts are collected before the click, since the menu may close with it.
            for (int32_t i = 0; i < menu->getItemCount(); ++i) {
                offered.push_back(menu->findItem(i, true)->text);
            }
            for (int32_t i = 0; i < menu->getItemCount(); ++i) {
                const PopupMenuItem& item = *menu->findItem(i, true);
                if (item.text == text) {
                    const CPoint centre = item.rect().centerPoint();
                    sendMessage(menu->handle(), WM_MOUSEMOVE, 0, makePointLParam(centre.x, centre.y));
                    sendMessage(menu->handle(), WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(centre.x, centre.y));
                    return;
                }
            }
            // No entry has the wanted text: a right press is sent in place of a choice, and
            // offered still shows what the menu held.
            sendMessage(menu->handle(), WM_RBUTTONDOWN, 0, 0);
            return;
        }
    });
    look->start(5);
    return timer;
}

// A value of another type counts as false. VARIANT_BOOL uses -1 for true, hence the comparison
// with 0 and not with 1.
bool reconnectable() {
    const platform::com::Variant value = mainWindow().control().getProperty(kReconnectable);
    return value.vt == VT_BOOL && value.boolVal != 0;
}

class SequenceJourneyTest : public ProgramFixture {
protected:
    explicit SequenceJourneyTest(const std::string& brand = "DIVEZ11", int32_t refusal = 0)
        : _a(recorder()), _b(recorder(refusal)), _streamA(_a, grey()), _streamB(_b, grey()) {
        // While the operator has steps pending, the driver leaves the dialogs to it, so the two do
        // not compete for the same window.
        _driver.leaveTo([this] { return !_operator.done(); });
        const std::string file = bin() + "/lnf/zezoz2/Lnf.xml";
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string xml = text.str();
        // The brand has to be in the file before runProgram starts. The 13 characters replaced are
        // oem="DIVEZ11" with its quotes; "LARCH" gives oem="LARCH", and the default puts back the
        // same text.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the text is completely
        // written before the program reads it.
        std::ofstream(file) << xml;
    }

    // The site points at the simulator's own port, and its 8 cameras match the recorder's
    // configuration. EXPECT is used because ASSERT cannot return from a function with a result.
    UniqueID storeSite(const std::string& name, RecorderSimulator& simulator) {
        auto site = std::make_unique<Site>();
        site->setName(name);
        site->setAddress("127.0.0.1");
        site->setLivePort(simulator.port());
        site->setCameraCount(8);
        site->setCredentials("admin", true, "1234");
        const UniqueID id = site->getId();
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return id;
    }
    // "Lobby": four cameras of A and one of B.
    UniqueID storeLobby(const UniqueID& a, const UniqueID& b) {
        auto favorite = std::make_unique<Favorite>();
        favorite->setName("Lobby");
        // Slots 0 to 3 show cameras 0 to 3 of A, and slot 4 shows camera 3 of B. Showing Lobby
        // therefore needs a login at both recorders, which sets it apart from site A alone.
        for (int32_t slot = 0; slot < 4; ++slot) {
            favorite->setSlotSite(slot, a);
            favorite->setSlotCamera(slot, slot);
        }
        favorite->setSlotSite(4, b);
        favorite->setSlotCamera(4, 3);
        const UniqueID id = favorite->getId();
        EXPECT_TRUE(FavoriteContainer::getInstance()->add(favorite));
        return id;
    }

    // A's live view, then after the dwell A's logout with Lobby's logins at A and B, then A again.
    void expectTheRotation() {
        // Connections are numbered as they arrive: at A, 0 is the site's live view, 1 belongs to
        // Lobby and 2 to the second round.
        ASSERT_TRUE(pumpUntil([&] { return _a.connectionCount() == 1 && _a.connection(0)->loggedIn(); }));
        EXPECT_EQ(_b.connectionCount(), 0u);
        EXPECT_FALSE(reconnectable()) << "a sequence reconnects nothing";
        const auto live = Clock::now();
        ASSERT_TRUE(pumpUntil([&] { return _a.connection(0)->peerClosed(); }));
        // The clock starts only when the login is noticed, which may be later than the start of
        // the dwell, so half a second is allowed.
        EXPECT_GE(Clock::now() - live, std::chrono::milliseconds(4500)) << "the dwell of 5 s";
        ASSERT_TRUE(pumpUntil([&] {
            return _a.connectionCount() == 2 && _b.connectionCount() == 1 && _a.connection(1)->loggedIn() &&
                   _b.connection(0)->loggedIn();
        }));
        ASSERT_TRUE(pumpUntil([&] { return _b.connection(0)->peerClosed() && _a.connection(1)->peerClosed(); }));
        ASSERT_TRUE(pumpUntil([&] { return _a.connectionCount() == 3 && _a.connection(2)->loggedIn(); }));
        // B was not called again, so the third connection at A is the site by itself and not Lobby
        // once more.
        EXPECT_EQ(_b.connectionCount(), 1u);
    }

    RecorderSimulator _a;
    RecorderSimulator _b;
    LiveStreamer _streamA;
    LiveStreamer _streamB;
    DialogOperator _operator;
};

} // namespace

TEST_F(SequenceJourneyTest, ANamedSequenceOfASiteAndAFavoriteRotatesUntilItIsStopped) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        // Declared first and so destroyed last: the page and its host are gone before the main
        // window is closed.
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a);
        storeLobby(a, storeSite("Site B", _b));
        // "Tour" of site A and Lobby with 5 s, made on the settings page.
        SequenceGroupSetupPage page;
        PageHost host(page, SequenceGroupSetupPage::kTemplateId, languageText("IDS_SEQUENCE"), &mainWindow());
        // The steps are nested because the Add click opens the editor and returns only once it is
        // closed. The editor's step is queued before that click, and OK on the host window follows
        // after it.
        _operator.then([&](QWidget* window) {
            _operator.then([](QWidget* editor) {
                auto& dialog = dynamic_cast<SequenceSetupDialog&>(*CWnd::fromWidget(editor));
                DialogOperator::type(editor, SequenceSetupDialog::kNameEdit, "Tour");
                DialogOperator::type(editor, SequenceSetupDialog::kDurationEdit, "5");
                CTreeCtrl& tree = dialog.tree();
                // Takes the first child of each root: Site A from the sites and Lobby from the
                // favorites, in that order.
                for (HTREEITEM root = tree.getRootItem(); root; root = tree.getNextSiblingItem(root)) {
                    tree.selectItem(tree.getChildItem(root));
                    DialogOperator::click(editor, SequenceSetupDialog::kAddButton);
                }
                DialogOperator::click(editor, IDOK);
            });
            DialogOperator::click(page.widget(), SequenceGroupSetupPage::kAddButton);
            DialogOperator::click(window, IDOK);
        });
        ASSERT_EQ(host.doModal(), IDOK);
        // A second sequence, so that the menu's order shows.
        auto other = std::make_unique<SequenceGroup>();
        // Added after "Tour" but sorted before it, so a menu in order of creation would fail. Its
        // 7 seconds also tell the two sequences apart when the running duration is checked.
        other->setName("Aisle");
        other->setTime(7);
        ASSERT_TRUE(SequencesContainer::getInstance()->add(other));

        // The button's menu, by name, chooses "Tour".
        std::vector<std::wstring> offered;
        // Armed before the press, which does not return while the menu is open.
        const auto chooser = chooseInNextMenu(L"Tour", offered);
        pressSequenceButton();
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"Aisle", L"Tour"}));
        EXPECT_TRUE(mainWindow().isSequenceRunning());
        EXPECT_EQ(mainWindow().sequenceSeconds(), 5);
        expectTheRotation();

        // No chooser is armed this time: with a sequence running, the button stops it without a
        // menu.
        pressSequenceButton();
        EXPECT_FALSE(mainWindow().isSequenceRunning());
        EXPECT_TRUE(reconnectable()) << "stopping restores the setting";
        walked = true;
    });
    // Returns once the closer has shut the main window, also when the walk ended early; walked
    // tells the two cases apart.
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// Runs the program under the other brand, where the button starts the one stored sequence directly
// and no menu has to be answered.
class SequenceListJourneyTest : public SequenceJourneyTest {
protected:
    explicit SequenceListJourneyTest(int32_t refusal = 0) : SequenceJourneyTest("LARCH", refusal) {}
};

TEST_F(SequenceListJourneyTest, TheStoredSequenceWithItsDurationRotatesTheSameWay) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a);
        storeLobby(a, storeSite("Site B", _b));
        // Site A and Lobby with 5 s, on the page without named sequences.
        SequenceSetupPage page;
        PageHost host(page, SequenceSetupPage::kTemplateId, languageText("IDS_SEQUENCE"), &mainWindow());
        // The page is edited in place with no editor in between, so one step does everything. Its
        // controls are reached through the page's widget, while OK belongs to the host window.
        _operator.then([&](QWidget* window) {
            CTreeCtrl& tree = page.tree();
            for (HTREEITEM root = tree.getRootItem(); root; root = tree.getNextSiblingItem(root)) {
                tree.selectItem(tree.getChildItem(root));
                DialogOperator::click(page.widget(), SequenceSetupPage::kAddButton);
            }
            DialogOperator::type(page.widget(), SequenceSetupPage::kDurationEdit, "5");
            DialogOperator::click(window, IDOK);
        });
        ASSERT_EQ(host.doModal(), IDOK);
        // The page stores one item for each entry, so Site A and Lobby give two.
        std::vector<Sequence> items;
        SequenceContainer::getInstance()->getAll(items);
        ASSERT_EQ(items.size(), 2u);

        pressSequenceButton();
        EXPECT_TRUE(mainWindow().isSequenceRunning());
        EXPECT_EQ(mainWindow().sequenceSeconds(), 5);
        expectTheRotation();
        pressSequenceButton();
        EXPECT_TRUE(reconnectable());
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// Recorder B refuses every login.
class RefusedEntryTest : public SequenceListJourneyTest {
protected:
    // A forced result of 2 makes B turn down the login, while A still accepts it.
    RefusedEntryTest() : SequenceListJourneyTest(2) {}

    // The sequence B, then A, running; a timer of the test's watches it from inside the window's waits.
    void startBThenA(const UniqueID& a, const UniqueID& b) {
        // B comes first so that the refusal is the first thing to happen, and A's first connection
        // then marks the step to the next entry. The watch must be running before this call, since
        // the press may already wait inside the window.
        ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll({Sequence(0, b), Sequence(0, a)}));
        pressSequenceButton();
    }
    // Called every few milliseconds, also while the window waits.
    void watch(std::function<void()> look) {
        _watch.callOnTimeout(std::move(look));
        _watch.start(2);
    }
    // The timer and its findings are members because a failed ASSERT leaves the walk without
    // stopping it; a later tick then still writes to objects that exist.
    QTimer _watch;
    // What the watch saw.
    std::optional<Clock::time_point> _refused;
    std::optional<Clock::time_point> _next;
    bool _stopped = false;
    // Stays -1 until the watch has read a real position.
    int32_t _position = -1;
};

TEST_F(RefusedEntryTest, ARefusedLoginKeepsItsMessageForASecondBeforeTheNextEntry) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a);
        const UniqueID b = storeSite("Site B", _b);
        std::optional<Clock::time_point>& refused = _refused;
        std::optional<Clock::time_point>& next = _next;
        watch([this, &refused, &next] {
            // The refusal counts as shown once B's only connection has ended from either side and
            // the window is idle. Only the first such tick is recorded, as later ones would
            // shorten the measured time.
            if (!refused && _b.connectionCount() == 1 && (_b.connection(0)->peerClosed() || _b.connection(0)->isClosed()) &&
                mainWindow().connectionState() == Zezoz2Dlg::kIdle) {
                refused = Clock::now();
            }
            // A's first connection is the step to the next entry.
            if (!next && _a.connectionCount() == 1) {
                next = Clock::now();
            }
        });
        startBThenA(a, b);
        ASSERT_TRUE(pumpUntil([&] { return refused && next; })) << _a.connectionCount() << " " << _b.connectionCount();
        // The 100 ms below a full second allow for the watch noticing the refusal a little late.
        EXPECT_GE(*next - *refused, std::chrono::milliseconds(900)) << "the message stays about a second";
        EXPECT_TRUE(pumpUntil([&] { return _a.connection(0)->loggedIn(); }));
        _watch.stop();
        pressSequenceButton();
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

TEST_F(RefusedEntryTest, StoppingWithinThatSecondStepsNowhere) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a);
        const UniqueID b = storeSite("Site B", _b);
        bool& stopped = _stopped;
        int32_t& position = _position;
        watch([this, &stopped, &position] {
            // The sequence must still be running, because the button is a toggle and a press after
            // its end would start it again.
            if (!stopped && _b.connectionCount() == 1 && (_b.connection(0)->peerClosed() || _b.connection(0)->isClosed()) &&
                mainWindow().connectionState() == Zezoz2Dlg::kIdle && mainWindow().isSequenceRunning()) {
                // Set before the press: a tick that arrives while the press is handled would
                // otherwise press again and undo the stop.
                stopped = true;
                // Read before stopping, so the comparison at the end shows whether the stop itself
                // moved the sequence on.
                position = LiveSequencer::getInstance()->position();
                pressSequenceButton();
            }
        });
        startBThenA(a, b);
        ASSERT_TRUE(pumpUntil([&] { return stopped; }));
        // Once the window's wait has returned, a step would already have asked A for its live view.
        ASSERT_TRUE(pumpUntil([&] { return !mainWindow().isSequenceRunning(); }));
        // Lets events already queued run first, so a step still on its way would show up as a
        // connection at A.
        pumpMessages();
        EXPECT_EQ(_a.connectionCount(), 0u);
        EXPECT_EQ(mainWindow().connectionState(), Zezoz2Dlg::kIdle);
        // The position names the entry to show next: after B at index 0 it is 1, which is A.
        EXPECT_EQ(position, 1) << "B was shown";
        EXPECT_EQ(LiveSequencer::getInstance()->position(), position);
        _watch.stop();
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

TEST_F(SequenceListJourneyTest, AnEntryWhoseSiteOrFavoriteIsGoneIsSkipped) {
    // Capturing starts before the program runs, so the messages of the skipped entries cannot be
    // missed.
    const DebugCapture debug;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        const WindowCloser closer;
        const UniqueID a = storeSite("Site A", _a);
        // The first two entries hold ids that no stored site or favorite has, one looked up as a
        // site and the other as a favorite. Only the third can connect.
        ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll(
            {Sequence(0, UniqueID()), Sequence(1, UniqueID()), Sequence(0, a)}));
        pressSequenceButton();
        ASSERT_TRUE(pumpUntil([&] { return _a.connectionCount() == 1 && _a.connection(0)->loggedIn(); }));
        // Each entry tried moves the position on, skipped or not: 1, 2, and then 3, which wraps to
        // 0 in a list of three.
        EXPECT_EQ(LiveSequencer::getInstance()->position(), 0) << "the third of three, wrapped";
        EXPECT_TRUE(debug.contains("NO CONNECTING SITE(SEQ): ")) << debug.text();
        EXPECT_TRUE(debug.contains("NO CONNECTING FAVORITE(SEQ): ")) << debug.text();
        pressSequenceButton();
        walked = true;
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

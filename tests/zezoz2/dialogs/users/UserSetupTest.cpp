// The users tab of the settings and the user editor, hosted as the settings dialog holds them, on a real
// users table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "appdata/Authorizer.h"
#include "appdata/ISetupListener.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ScrollInfo.h"
#include "fixtures/DialogOperator.h"
#include "fixtures/ModalDriver.h"
#include "fixtures/PageHost.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/setup/AuthoritySetupPage.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/users/UserSetupDialog.h"
#include "platform/ui/ThreadHandOver.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using P = AuthoritySetupPage;
using D = UserSetupDialog;

namespace {
// Stands in for the program's own setup listeners, keeping the group mask of each notice in order
// of arrival. Nothing empties the list during a test, so a check compares the whole history since
// the test began, not just the latest notice.
class GroupRecorder : public ISetupListener {
public:
    void onSetupChanged(int32_t groups) override { told.push_back(groups); }
    std::vector<int32_t> told;
};

// The editor's boxes that each stand for one right, in the order they are stacked. kAllCheck is
// left out because it only mirrors the others and gives no right of its own.
const std::vector<uint32_t> kAllBoxes = {D::kSetupCheck,    D::kLiveCheck,   D::kPtzCheck,
                                         D::kAlarmCheck,    D::kVoiceCheck,  D::kPlaybackCheck,
                                         D::kBackupCheck,   D::kRemoteSetupCheck, D::kUpgradeCheck};

std::wstring wide(const std::string& text) {
    return platform::sys::utf8ToWide(text);
}
} // namespace

// Fixture for the users tab. Every dialog here is modal, so the click that opens one does not
// return until it is closed. For that reason a test queues the step for a dialog with
// _operator.then() first and clicks afterwards, and a dialog opened from within a step needs its
// own step queued inside that step.
class UserSetupTest : public ::testing::Test {
protected:
    // Each test starts on this edition. A test that wants another one calls stop() and then
    // start() again, since start() does not undo an earlier start.
    UserSetupTest() { start("DIVEZ11"); }
    // The body runs before the members are destroyed, so _listener is unregistered and the
    // database closed while both still exist.
    ~UserSetupTest() override { stop(); }

    // The edition of the brand word, the built language files and an empty users table with the default user.
    void start(const std::string& brand) {
        _folder = std::make_unique<TempDir>();
        const fs::path built(DVR_BIN_DIR);
        // The brand is edited in a private copy, so the built look files stay as they are for the
        // other tests.
        fs::copy(built / "lnf", _folder->file("lnf"), fs::copy_options::recursive);
        std::string xml = readFileText(_folder->file("lnf/zezoz2/Lnf.xml"));
        // The 13 characters replaced are oem= (4), the two quotes and the seven letters of
        // DIVEZ11. If the built file no longer holds exactly this text, find() gives npos and
        // replace() throws, which fails the test at once instead of running it on the wrong
        // edition.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
        writeFileText(_folder->file("lnf/zezoz2/Lnf.xml"), xml);
        ProgramState::setProgramFolder(_folder->path());
        LanguageIdentifier::getInstance()->scan(wide(std::string(DVR_BIN_DIR) + "/lang"));
        // 1033 is the Windows language id of US English. A test that wants another language has to
        // set it after start(), because this call would override an earlier choice.
        LanguageIdentifier::getInstance()->setLanguage(1033);
        OemFactory factory;
        // Reads the copied folder, so it has to come after the brand has been written into
        // Lnf.xml, and before defaultName(), which asks the loaded edition.
        OemIdentifier::getInstance()->init(factory, wide(_folder->file("lnf/zezoz2")));
        users().open(database(), false);
        users().addDefaultUser(platform::sys::wideToUtf8(defaultName()));
        // Registered last, so the setting up of the table itself cannot show in the recorded
        // notices.
        Setup::getInstance()->addListener(&_listener);
    }
    // Undoes start(). The table is closed before the folder is reset, because the database file
    // lies in that folder and must not be open when the folder is removed.
    void stop() {
        Setup::getInstance()->removeListener(&_listener);
        users().close();
        OemIdentifier::getInstance()->release();
        LanguageIdentifier::getInstance()->clear();
        _folder.reset();
    }

    static UserContainer& users() { return *UserContainer::getInstance(); }
    // The name depends on the edition, so this can be called only between start() and stop().
    static std::wstring defaultName() { return OemIdentifier::getInstance()->getOem()->defaultUserName(); }
    std::string database() const { return _folder->file("app.db"); }
    // Puts a user straight into the table, past the page and its rules. That is how tests get
    // users the editor would refuse, such as one without a password in an edition that demands it.
    UniqueID storeUser(const std::string& name, uint32_t authority, const std::string& password = "") {
        auto user = std::make_unique<User>();
        user->setName(name);
        user->setPassword(password);
        user->setAuthority(authority);
        // Read before add(), which is handed the unique_ptr itself and may take the user out of
        // it.
        const UniqueID id = user->getId();
        EXPECT_TRUE(users().add(user));
        return id;
    }
    // Finds a user by exact name, letter case included, so stored("op") and stored("Op") tell a
    // rename apart. The result points into the container and is null when there is no such user;
    // copy the user if it has to outlive a removal.
    const User* stored(const std::string& name) {
        for (const auto& [id, user] : users().records()) {
            if (user->getName() == name) {
                return user.get();
            }
        }
        return nullptr;
    }
    // Runs the hosted page with the step for it; the step ends the host.
    intptr_t run(const std::function<void(P&, QWidget*)>& step) {
        // The page is declared before its host, so the host is destroyed first and never holds a
        // page that is gone.
        P page;
        PageHost host(page, P::kTemplateId, languageText("IDS_USER"));
        // Queued before doModal(), which blocks until the step has closed the window. Capturing by
        // reference is fine for the same reason: page and step are still alive whenever the step
        // runs.
        _operator.then([&](QWidget* window) { step(page, window); });
        return host.doModal();
    }
    // The row showing exactly this name, or -1. Tests use the -1 to check that a name is absent
    // from the list.
    static int32_t rowOf(P& page, const std::wstring& name) {
        for (int32_t row = 0; row < page.userList().getItemCount(); ++row) {
            if (page.userList().getItemText(row, 0) == name) {
                return row;
            }
        }
        return -1;
    }
    // The name has to be in the list, as the row is passed on unchecked. The messages are pumped
    // so that whatever the selection leaves queued is done before the caller looks at the buttons
    // or the summary.
    static void select(P& page, const std::wstring& name) {
        page.userList().setItemState(rowOf(page, name), LVIS_SELECTED, LVIS_SELECTED);
        pumpMessages();
    }
    static QString summary(P& page) { return DialogOperator::text(page.widget(), P::kRightsBox); }
    // The window has to be a user editor: the cast is dereferenced without a check.
    static D& editor(QWidget* window) { return *dynamic_cast<D*>(CWnd::fromWidget(window)); }
    static bool checked(QWidget* window, uint32_t id) {
        return qobject_cast<QAbstractButton*>(DialogOperator::item(window, id))->isChecked();
    }
    // The editor's step: the name typed, the boxes clicked, OK. An editor that stays open is a failure and is
    // cancelled.
    static DialogOperator::Step fill(const QString& name, std::vector<uint32_t> clicks = {}) {
        // Name and clicks are captured by value because the step runs only later, when the editor
        // opens and the arguments of fill() are long gone.
        return [name, clicks](QWidget* window) {
            // An accepted OK closes the editor and may destroy it. The QPointer turns null then,
            // so the cancel below touches only an editor that still exists.
            const QPointer<QWidget> editor(window);
            const std::optional<std::wstring> refusal = enterAnswering(window, name, clicks);
            if (refusal) {
                ADD_FAILURE() << "the editor refused " << name.toStdString() << ": "
                              << platform::sys::wideToUtf8(*refusal);
                if (editor) {
                    // Without this the editor would stay open and the click that opened it would
                    // never return, turning a plain failure into a hang.
                    DialogOperator::click(window, IDCANCEL);
                }
            }
        };
    }
    // Answers, with its first button, a box that shows over the editor while OK is handled.
    class RefusalWatch : public QObject {
    public:
        // Installed on the whole application, because the box to catch does not exist yet and so
        // cannot be given a filter of its own. The destructor takes the filter out again, so the
        // watch covers just the one OK.
        explicit RefusalWatch(QWidget* editor) : _editor(editor) { qApp->installEventFilter(this); }
        ~RefusalWatch() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* object, QEvent* event) override {
            // Before its receiver: an event posted from another thread is taken over from its poster first.
            platform::ui::handOverAcquire(event);
            auto* box = qobject_cast<QMessageBox*>(object);
            // Only a box whose parent is the watched editor counts, and only the first one, since
            // text is filled from then on. Boxes with another parent are left for the steps queued
            // in the operator.
            if (event->type() == QEvent::Show && box && _editor && box->parentWidget() == _editor && !text) {
                text = box->text().toStdWString();
                // The click waits for the next turn of the event loop, because during the Show
                // event the box is still being opened. With the box as context, the timer is
                // dropped if the box goes away first.
                QTimer::singleShot(0, box, [box] { box->buttons().front()->click(); });
            }
            // Events are only watched, never swallowed, so the box still gets its Show event.
            return false;
        }
        // Empty while no box has shown, which keeps an accepted entry apart from a refusal with an
        // empty text.
        std::optional<std::wstring> text;

    private:
        QPointer<QWidget> _editor;
    };
    // Types the name, clicks the boxes and OK; the text of the box that refused them, answered, if one did.
    static std::optional<std::wstring> enterAnswering(QWidget* window, const QString& name,
                                                      const std::vector<uint32_t>& clicks = {}) {
        // Has to be in place before enter(), as the click on OK returns only after a refusing box
        // has been answered.
        RefusalWatch watch(window);
        enter(window, name, clicks);
        return watch.text;
    }
    // A click toggles a box, so the list holds changes and not the wanted end state: for a user
    // with the live right, {kLiveCheck} takes that right away. The order counts too, as a box that
    // depends on another is disabled until that one is checked.
    static void enter(QWidget* window, const QString& name, const std::vector<uint32_t>& clicks = {}) {
        DialogOperator::type(window, D::kNameEdit, name);
        for (uint32_t id : clicks) {
            DialogOperator::click(window, id);
        }
        DialogOperator::click(window, IDOK);
    }
    // The password dialog's step: the new password typed twice (and the current one when asked), OK.
    static DialogOperator::Step setPassword(const QString& password, const QString& current = "") {
        return [password, current](QWidget* window) {
            // The field for the current password is enabled only when the dialog asks for it, so
            // the same step serves new and existing users.
            if (DialogOperator::enabled(window, PasswordSetupDialog::kCurrentEdit)) {
                DialogOperator::type(window, PasswordSetupDialog::kCurrentEdit, current);
            }
            DialogOperator::type(window, PasswordSetupDialog::kNewEdit, password);
            DialogOperator::type(window, PasswordSetupDialog::kConfirmEdit, password);
            DialogOperator::click(window, IDOK);
        };
    }
    // Another thread takes the users table's lock: it would wait for ever while this one held it.
    static void expectTableFree() {
        bool taken = false;
        // join() ends before taken is read, so the plain bool needs no protection. A lock held by
        // the calling thread shows as a test that hangs here, not as a false value.
        std::thread([&taken] {
            MutexLock lock(users().mutex());
            taken = true;
        }).join();
        EXPECT_TRUE(taken);
    }
    static DialogOperator::Step answer(QMessageBox::StandardButton button) {
        // The box has to be a message box that offers this button; neither is checked.
        return [button](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(button)->click(); };
    }
    static std::string png(const std::string& name) {
        // Does nothing when the folder is already there, so each picture can call it.
        fs::create_directories(DVR_TEST_PNG_DIR);
        return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
    }

    std::unique_ptr<TempDir> _folder;
    // One queue for the whole fixture: steps are used up in the order in which dialogs open.
    // boxes() holds the texts of the message boxes met, which tests compare after the run.
    DialogOperator _operator;
    GroupRecorder _listener;
};

TEST_F(UserSetupTest, TheSummaryListsTheRightsInTheirOrder) {
    struct Case {
        const char* brand;
        uint32_t authority;
        std::vector<const char*> lines;
    };
    // The expected lines follow the page's fixed order, not the order in which the bits are
    // written: upgrade, PTZ and setup still list setup first. LARCH words the PTZ right
    // differently, and BIRCH, which has no PTZ, leaves it out even for a user with all rights.
    const std::vector<Case> cases = {
        {"DIVEZ11", kRightLive | kRightPlayback, {"IDS_REMOTE_LIVE", "IDS_REMOTE_PLAYBACK"}},
        {"DIVEZ11", kRightUpgrade | kRightPtz | kRightSetup, {"IDS_SETUP", "IDS_REMOTE_PTZ", "IDS_REMOTE_UPGRADE"}},
        {"LARCH", kRightPtz, {"IDS_REMOTE_CAMERA_CONTROL"}},
        {"DIVEZ11", 0, {}},
        // Bits the editor never gives show nothing.
        {"DIVEZ11", kRightLocalPlayback | kRightLive, {"IDS_REMOTE_LIVE"}},
        {"BIRCH", kAllRights,
         {"IDS_SETUP", "IDS_REMOTE_LIVE", "IDS_REMOTE_ALARM", "IDS_VOICE_TRANSMISSION", "IDS_REMOTE_PLAYBACK",
          "IDS_REMOTE_BACKUP", "IDS_REMOTE_SETUP", "IDS_REMOTE_UPGRADE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " " + std::to_string(c.authority));
        // The constructor has already started an edition, so it is taken down before the one of
        // this case is set up.
        stop();
        start(c.brand);
        storeUser("op", c.authority);
        QString expected = " [" + QString::fromStdWString(languageText("IDS_AUTHORITY")) + "]\r\n";
        if (c.lines.empty()) {
            // A user without rights gets the header and one indented line for none, with four
            // spaces where a right would have the plus sign.
            expected += "    " + QString::fromStdWString(languageText("IDS_NONE")) + "\r\n";
        }
        for (const char* key : c.lines) {
            expected += "  + " + QString::fromStdWString(languageText(key)) + "\r\n";
        }
        run([&](P& page, QWidget* window) {
            EXPECT_EQ(summary(page), "") << "nothing selected";
            select(page, L"op");
            EXPECT_EQ(summary(page).toStdWString(), expected.toStdWString());
            // A row whose user went meanwhile shows the header alone.
            const User gone = *stored("op");
            // The user is removed behind the page's back, so the row stays in the list. gone is a
            // copy because the pointer from stored() would not survive the removal.
            ASSERT_TRUE(users().remove(gone));
            // Called directly because the page has not been told of the removal and would keep the
            // old summary.
            page.updateButtonsAndRights(rowOf(page, L"op"), page.userList().getItemCount());
            EXPECT_EQ(summary(page), " [" + QString::fromStdWString(languageText("IDS_AUTHORITY")) + "]\r\n");
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

TEST_F(UserSetupTest, TheDefaultUserInOtherCaseIsLockedButItsPasswordAndKeepsEveryRight) {
    stop();
    start("DIVEZ11");
    // The stored default user's name differs from the edition's in letter case, and it lost a right.
    User admin = *stored(platform::sys::wideToUtf8(defaultName()));
    admin.setName("ADMINISTRATOR");
    admin.setAuthority(kRightLive);
    // Writing the changed copy back gives a default user that can be recognised only when letter
    // case is ignored.
    ASSERT_TRUE(users().update(admin));
    storeUser("op", kRightLive);
    run([&](P& page, QWidget* window) {
        QWidget* own = page.widget();
        EXPECT_TRUE(DialogOperator::enabled(own, P::kAddButton));
        // With no row selected there is nothing to edit or remove, while adding stays possible.
        EXPECT_FALSE(DialogOperator::enabled(own, P::kEditButton));
        EXPECT_FALSE(DialogOperator::enabled(own, P::kRemoveButton));
        select(page, L"op");
        // An ordinary user can be removed, which shows that the lock below comes from the default
        // user and not from the page.
        EXPECT_TRUE(DialogOperator::enabled(own, P::kRemoveButton));
        select(page, L"ADMINISTRATOR");
        EXPECT_TRUE(DialogOperator::enabled(own, P::kEditButton));
        EXPECT_FALSE(DialogOperator::enabled(own, P::kRemoveButton));
        _operator.then([&](QWidget* dialog) {
            for (uint32_t id : {D::kNameLabel, D::kNameEdit, D::kDescriptionLabel, D::kDescriptionEdit, D::kAllCheck}) {
                EXPECT_FALSE(DialogOperator::enabled(dialog, id)) << id;
            }
            for (uint32_t id : kAllBoxes) {
                EXPECT_FALSE(DialogOperator::enabled(dialog, id)) << id;
            }
            EXPECT_FALSE(checked(dialog, D::kPtzCheck)) << "the stored rights are shown";
            EXPECT_TRUE(checked(dialog, D::kLiveCheck));
            for (uint32_t id : {D::kPasswordButton, static_cast<uint32_t>(IDOK), static_cast<uint32_t>(IDCANCEL)}) {
                EXPECT_TRUE(DialogOperator::enabled(dialog, id)) << id;
            }
            // The step for the password dialog is queued from inside the editor's step, before the
            // click that opens it, because that click returns only once the password dialog has
            // closed.
            _operator.then(setPassword("secret", ""));
            DialogOperator::click(dialog, D::kPasswordButton);
            DialogOperator::click(dialog, IDOK);
        });
        DialogOperator::click(own, P::kEditButton);
        // The stored spelling stays: editing does not put the edition's own spelling of the name
        // back.
        EXPECT_EQ(page.userList().getItemText(rowOf(page, L"ADMINISTRATOR"), 0), L"ADMINISTRATOR");
        EXPECT_FALSE(DialogOperator::enabled(own, P::kRemoveButton));
        DialogOperator::click(window, IDOK);
    });
    EXPECT_TRUE(_operator.boxes().empty());
    // The -1 is an authority with all 32 bits set, read as a signed number. The user held only the
    // live right and its boxes were locked, so OK itself has given every right back.
    EXPECT_EQ(sqliteShell(database(), "SELECT name, authority, password FROM users WHERE name='ADMINISTRATOR';"),
              "ADMINISTRATOR|-1|" + passwordDigest("secret") + "\n");
}

TEST_F(UserSetupTest, AddStopsAtTheHundredthUserAndTheColumnMakesRoomForTheScrollBar) {
    // Makes user100 to user197. With the default user that is 99, one short of the limit of 100.
    for (int32_t i = 0; i < 98; ++i) {
        storeUser("user" + std::to_string(100 + i), 0);
    }
    run([&](P& page, QWidget* window) {
        QWidget* own = page.widget();
        EXPECT_EQ(page.userList().getItemCount(), 99);
        EXPECT_TRUE(DialogOperator::enabled(own, P::kAddButton));
        // Taken with 99 rows, when the scroll bar already shows. The hundredth row must therefore
        // leave the width alone, and the later comparison adds the bar's width to this value.
        const int32_t width = page.userList().getColumnWidth(0);
        _operator.then(fill("op"));
        DialogOperator::click(own, P::kAddButton);
        EXPECT_EQ(page.userList().getItemCount(), 100);
        EXPECT_EQ(page.userList().getItemText(99, 0), L"op");
        EXPECT_FALSE(DialogOperator::enabled(own, P::kAddButton));
        EXPECT_EQ(page.userList().getColumnWidth(0), width);
        // Down to a list without a scroll bar: the column takes the bar's width back.
        _operator.then(answer(QMessageBox::Yes));
        select(page, L"op");
        DialogOperator::click(own, P::kRemoveButton);
        // Back at 99 users, so adding is possible again.
        EXPECT_TRUE(DialogOperator::enabled(own, P::kAddButton));
        // Removes users until the list has one row less than the count at which the scroll bar
        // appears. The final check shows that this leaves 23 users.
        while (page.userList().getItemCount() > P::kBarRows - 1) {
            _operator.then(answer(QMessageBox::Yes));
            page.userList().setItemState(page.userList().getItemCount() - 1, LVIS_SELECTED, LVIS_SELECTED);
            pumpMessages();
            // The last row may be the default user, which cannot be removed. The first row is
            // taken instead, otherwise the click would do nothing and the loop would never end.
            if (!DialogOperator::enabled(own, P::kRemoveButton)) {
                page.userList().setItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                pumpMessages();
            }
            DialogOperator::click(own, P::kRemoveButton);
        }
        EXPECT_EQ(page.userList().getColumnWidth(0), width + systemScrollBarWidth());
        DialogOperator::click(window, IDOK);
    });
    EXPECT_EQ(users().records().size(), 23u);
}

TEST_F(UserSetupTest, RightsFollowWhatTheyNeedAndAllFollowsTheBoxes) {
    run([&](P& page, QWidget* window) {
        _operator.then([&](QWidget* dialog) {
            // Each pair is a right and the rights that make sense only with it. The setup box is
            // missing because it stands alone, neither needing another box nor needed by one.
            const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> needs = {
                {D::kLiveCheck, {D::kPtzCheck, D::kAlarmCheck, D::kVoiceCheck}},
                {D::kPlaybackCheck, {D::kBackupCheck}},
                {D::kRemoteSetupCheck, {D::kUpgradeCheck}},
            };
            for (const auto& [needed, dependents] : needs) {
                SCOPED_TRACE(needed);
                for (uint32_t id : dependents) {
                    EXPECT_FALSE(DialogOperator::enabled(dialog, id)) << id;
                }
                // Three clicks on the needed box follow: on, which frees its dependents; off,
                // which disables and unchecks them; on again, which frees them but does not bring
                // their checks back.
                DialogOperator::click(dialog, needed);
                for (uint32_t id : dependents) {
                    EXPECT_TRUE(DialogOperator::enabled(dialog, id)) << id;
                    DialogOperator::click(dialog, id);
                }
                DialogOperator::click(dialog, needed);
                for (uint32_t id : dependents) {
                    EXPECT_FALSE(DialogOperator::enabled(dialog, id)) << id;
                    EXPECT_FALSE(checked(dialog, id)) << id;
                }
                DialogOperator::click(dialog, needed);
                for (uint32_t id : dependents) {
                    EXPECT_TRUE(DialogOperator::enabled(dialog, id)) << id;
                    EXPECT_FALSE(checked(dialog, id)) << "enabled again unchecked " << id;
                }
            }
            // The loop leaves the three needed boxes checked and the rest unchecked, so the box
            // for all must still be off.
            EXPECT_FALSE(checked(dialog, D::kAllCheck));
            DialogOperator::click(dialog, D::kAllCheck);
            for (uint32_t id : kAllBoxes) {
                EXPECT_TRUE(checked(dialog, id) && DialogOperator::enabled(dialog, id)) << id;
            }
            // Nine bits are set, one for each box: two in 0x3000000, two in 0x30000, four in 0xF00
            // and one in 0x1.
            EXPECT_EQ(editor(dialog).readAuthority(), 0x3030F01u);
            DialogOperator::click(dialog, D::kBackupCheck);
            EXPECT_FALSE(checked(dialog, D::kAllCheck));
            DialogOperator::click(dialog, D::kBackupCheck);
            EXPECT_TRUE(checked(dialog, D::kAllCheck)) << "every box checked by hand";
            DialogOperator::click(dialog, D::kAllCheck);
            EXPECT_EQ(editor(dialog).readAuthority(), 0u);
            EXPECT_FALSE(DialogOperator::enabled(dialog, D::kPtzCheck));
            // Live comes before PTZ and remote setup before upgrade, because the second of each
            // pair is disabled until the first is checked. Playback is checked without backup, to
            // show that the needed right can stand alone.
            for (uint32_t id : {D::kLiveCheck, D::kPtzCheck, D::kPlaybackCheck, D::kRemoteSetupCheck, D::kUpgradeCheck}) {
                DialogOperator::click(dialog, id);
            }
            // The editor is already open, so the step is called directly instead of being queued
            // for the next dialog.
            fill("op")(dialog);
        });
        DialogOperator::click(page.widget(), P::kAddButton);
        DialogOperator::click(window, IDOK);
    });
    ASSERT_NE(stored("op"), nullptr);
    EXPECT_EQ(stored("op")->getAuthority(), kRightLive | kRightPtz | kRightPlayback | kRightRemoteSetup | kRightUpgrade);
}

TEST_F(UserSetupTest, WithoutPtzTheBoxesCloseUpAndNoPtzRightIsGiven) {
    stop();
    start("BIRCH");
    run([&](P& page, QWidget* window) {
        _operator.then([&](QWidget* dialog) {
            D& shown = editor(dialog);
            EXPECT_FALSE(DialogOperator::item(dialog, D::kPtzCheck)->isVisible());
            const std::vector<uint32_t> boxes = {D::kSetupCheck,    D::kLiveCheck,   D::kAlarmCheck,
                                                 D::kVoiceCheck,    D::kPlaybackCheck, D::kBackupCheck,
                                                 D::kRemoteSetupCheck, D::kUpgradeCheck};
            EXPECT_EQ(shown.rightBoxes(), boxes);
            // Each box in the place of the template's box before it.
            for (size_t index = 0; index < boxes.size(); ++index) {
                // In dialog units, one box every 11. The alarm box has index 2, so its top is 103
                // + 22 = 125, where the PTZ box would otherwise stand; the last box, index 7, is
                // at 180.
                const int32_t top = 103 + 11 * static_cast<int32_t>(index);
                EXPECT_EQ(shown.childRect(*shown.getDlgItem(boxes[index])), dialogUnits(86, top, 128, 10)) << boxes[index];
            }
            DialogOperator::click(dialog, D::kAllCheck);
            // The hidden PTZ box stays out of the count, or the box for all could never be checked
            // in this edition.
            EXPECT_TRUE(checked(dialog, D::kAllCheck));
            shown.showAuthority(kRightPtz);
            EXPECT_EQ(shown.readAuthority(), 0u) << "the hidden box gives nothing";
            shown.showAuthority(kAllRights);
            // Compared with 0x3030F01 for all nine boxes, only 0x200 is missing, the bit of PTZ.
            // The other bits of kAllRights have no box and are dropped as well.
            EXPECT_EQ(shown.readAuthority(), 0x3030D01u);
            // The edition's password rule: a new user needs a password first.
            _operator.then(DialogOperator::answerBox());
            // Uses enter() and not fill(), because a refusal is expected here and fill() would
            // report it as a failure. The box is answered by the step queued just before.
            enter(dialog, "op");
            // The refusal leaves the editor open with what was entered, so the password can be set
            // and OK clicked again.
            EXPECT_TRUE(dialog->isVisible());
            _operator.then(setPassword("abcd1234"));
            DialogOperator::click(dialog, D::kPasswordButton);
            DialogOperator::click(dialog, IDOK);
        });
        DialogOperator::click(page.widget(), P::kAddButton);
        DialogOperator::click(window, IDOK);
    });
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_WARNING_PASSWORD")}));
    // The column holds the rights as a decimal number, 50531585 for 0x3030D01.
    EXPECT_EQ(sqliteShell(database(), "SELECT authority, password FROM users WHERE name='op';"),
              std::to_string(0x3030D01) + "|" + passwordDigest("abcd1234") + "\n");
}

TEST_F(UserSetupTest, NamesAreUniqueWithoutRegardToCaseAndAUserKeepsItsOwn) {
    storeUser("op", kRightLive);
    std::vector<std::wstring> refusals;
    run([&](P& page, QWidget* window) {
        QWidget* own = page.widget();
        // One name differs from a stored user in case only, the other from the default user, so
        // both kinds of owner are covered.
        for (const QString& taken : {QString("OP"), QString::fromStdWString(defaultName()).toLower()}) {
            // taken is copied into the step, everything else is captured by reference and outlives
            // the click below.
            _operator.then([&, taken](QWidget* dialog) {
                const QPointer<QWidget> editor(dialog);
                const std::optional<std::wstring> refusal = enterAnswering(dialog, taken);
                // If the name was taken after all, the editor is closed or gone, and the checks
                // below must not touch it.
                if (!editor || !dialog->isVisible()) {
                    ADD_FAILURE() << "the editor took the name " << taken.toStdString() << " of another user";
                    return;
                }
                refusals.push_back(refusal.value_or(L"no refusal"));
                EXPECT_EQ(DialogOperator::text(dialog, D::kNameEdit), taken) << "what was typed stays";
                DialogOperator::click(dialog, IDCANCEL);
            });
            DialogOperator::click(own, P::kAddButton);
        }
        select(page, L"op");
        // The new name equals the old one apart from case. It is accepted because the user being
        // edited does not count as another owner of the name.
        _operator.then(fill("Op"));
        DialogOperator::click(own, P::kEditButton);
        // rowOf() compares exactly, so this pair of checks proves that the row was renamed and not
        // left or doubled.
        EXPECT_GE(rowOf(page, L"Op"), 0);
        EXPECT_EQ(rowOf(page, L"op"), -1);
        // A double click on a row edits its user.
        bool edited = false;
        // Records what the editor showed. If the double click opens nothing, the step does not
        // run, edited stays false and the check below fails.
        _operator.then([&](QWidget* dialog) {
            edited = DialogOperator::text(dialog, D::kNameEdit) == "Op" &&
                     dialog->windowTitle().toStdWString() == languageText("IDS_EDIT_USER");
            DialogOperator::click(dialog, IDCANCEL);
        });
        auto* view = qobject_cast<QAbstractItemView*>(page.userList().widget());
        const QRect place = view->visualRect(view->model()->index(rowOf(page, L"Op"), 0));
        // An item view gets its mouse events through the viewport, and visualRect() gives
        // positions within it, so the click is sent there and not to the view.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        pumpMessages();
        EXPECT_TRUE(edited);
        DialogOperator::click(window, IDOK);
    });
    const std::wstring refusal = languageText("IDS_ENTER_DIFFERENT_USER_NAME");
    EXPECT_EQ(refusals, (std::vector<std::wstring>{refusal, refusal}));
    EXPECT_EQ(users().records().size(), 2u);
    ASSERT_NE(stored("Op"), nullptr);
    // The rename went through without a click on any box, so the rights had to stay as they were.
    EXPECT_EQ(stored("Op")->getAuthority(), kRightLive);
}

TEST_F(UserSetupTest, TheFieldsKeepToTheirLimits) {
    run([&](P& page, QWidget* window) {
        _operator.then([&](QWidget* dialog) {
            EXPECT_FALSE(DialogOperator::enabled(dialog, IDOK)) << "no name";
            DialogOperator::type(dialog, D::kNameEdit, QString(20, 'n'));
            // Of 20 typed characters the first 16 stay: the field cuts the text and does not
            // refuse it.
            EXPECT_EQ(DialogOperator::text(dialog, D::kNameEdit), QString(16, 'n'));
            EXPECT_TRUE(DialogOperator::enabled(dialog, IDOK));
            DialogOperator::type(dialog, D::kDescriptionEdit, QString(70, 'd'));
            EXPECT_EQ(DialogOperator::text(dialog, D::kDescriptionEdit), QString(64, 'd'));
            // Emptying the name disables OK again, so the button follows every change and not just
            // the first one.
            DialogOperator::type(dialog, D::kNameEdit, "");
            EXPECT_FALSE(DialogOperator::enabled(dialog, IDOK));
            // Korean text as an input method commits it.
            qobject_cast<QLineEdit*>(DialogOperator::item(dialog, D::kNameEdit))->insert(QString::fromWCharArray(L"운영자"));
            pumpMessages();
            EXPECT_TRUE(DialogOperator::enabled(dialog, IDOK));
            DialogOperator::click(dialog, IDOK);
        });
        DialogOperator::click(page.widget(), P::kAddButton);
        DialogOperator::click(window, IDOK);
    });
    // Names are stored as UTF-8, so the wide text is converted before the search; the three
    // syllables take nine bytes.
    const User* added = stored(platform::sys::wideToUtf8(L"운영자"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getDescription(), std::string(64, 'd'));
    EXPECT_EQ(added->getPassword(), passwordDigest("")) << "only the digest is stored";
}

TEST_F(UserSetupTest, AFailedWriteWarnsAndLeavesTheListAsItWas) {
    storeUser("op", kRightLive);
    users().close();
    // A write version above 2 in the file's header makes the database read-only.
    {
        std::fstream file(database(), std::ios::in | std::ios::out | std::ios::binary);
        // Byte 18 of an SQLite file header is the write version and byte 19 the read version. Only
        // the first is changed, so the users can still be read. The file is closed meanwhile and
        // opened again afterwards, so that SQLite sees the new value.
        file.seekp(18);
        file.put(3);
    }
    users().open(database(), false);
    ASSERT_EQ(users().records().size(), 2u);
    run([&](P& page, QWidget* window) {
        QWidget* own = page.widget();
        _operator.then(fill("new"));
        // The second step answers the warning about the failed write. That box must not have the
        // editor as its parent, since fill() would then take it for a refusal and fail the test.
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(own, P::kAddButton);
        EXPECT_EQ(page.userList().getItemCount(), 2);
        EXPECT_EQ(rowOf(page, L"new"), -1);
        select(page, L"op");
        _operator.then(fill("renamed"));
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(own, P::kEditButton);
        // The row keeps its old name, so the list is changed only after the table has taken the
        // new one.
        EXPECT_GE(rowOf(page, L"op"), 0);
        // Removing shows two boxes: first the question, then the warning once the write has
        // failed.
        _operator.then(answer(QMessageBox::Yes));
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(own, P::kRemoveButton);
        EXPECT_GE(rowOf(page, L"op"), 0);
        DialogOperator::click(window, IDOK);
    });
    const std::wstring failure = languageText("IDS_CANNOT_SAVE");
    ASSERT_EQ(_operator.boxes().size(), 4u);
    EXPECT_EQ(_operator.boxes()[0], failure);
    EXPECT_EQ(_operator.boxes()[1], failure);
    // Index 2 is skipped because it is the question before the removal, not a warning.
    EXPECT_EQ(_operator.boxes()[3], failure);
    EXPECT_EQ(users().records().size(), 2u);
    EXPECT_NE(stored("op"), nullptr);
}

TEST_F(UserSetupTest, TheLoggedInUsersRightsFollowAtOnceAndTheListenersAreTold) {
    storeUser("op", kRightSetup | kRightLive);
    // The name contains format specifiers on purpose: it would come out garbled if it ever took
    // part in formatting as a format string.
    storeUser("100%d%s", 0);
    ASSERT_EQ(Authorizer::getInstance()->login("op", ""), Authorizer::kLoggedIn);
    run([&](P& page, QWidget* window) {
        QWidget* own = page.widget();
        select(page, L"100%d%s");
        // The user has no rights yet, so this click gives the live right.
        _operator.then(fill("100%d%s", {D::kLiveCheck}));
        DialogOperator::click(own, P::kEditButton);
        EXPECT_TRUE(_listener.told.empty()) << "another user";
        select(page, L"op");
        // Here the same click takes the live right away, leaving only setup. The logged-in user's
        // copy has to show that without a new login.
        _operator.then(fill("op", {D::kLiveCheck}));
        DialogOperator::click(own, P::kEditButton);
        EXPECT_EQ(Authorizer::getInstance()->user().getAuthority(), kRightSetup);
        EXPECT_EQ(_listener.told, (std::vector<int32_t>{kSetupGroupUserRights}));
        // The question blocks the page for as long as it shows, so the table must not stay locked
        // meanwhile.
        _operator.then([](QWidget* box) {
            expectTableFree();
            answer(QMessageBox::Yes)(box);
        });
        DialogOperator::click(own, P::kRemoveButton);
        // Once the logged-in user is removed from the table, no rights are left to it, and the
        // listeners are told a second time.
        EXPECT_EQ(Authorizer::getInstance()->user().getAuthority(), 0u);
        EXPECT_EQ(_listener.told, (std::vector<int32_t>{kSetupGroupUserRights, kSetupGroupUserRights}));
        select(page, L"100%d%s");
        // The answer is no, so the user stays and the listeners hear nothing more, but the
        // question's text is recorded for the check below.
        _operator.then(answer(QMessageBox::No));
        DialogOperator::click(own, P::kRemoveButton);
        DialogOperator::click(window, IDOK);
    });
    const std::wstring question = languageText("IDS_CONFIRM_REMOVE_WITH_ARG0");
    const size_t at = question.find(L"%s");
    ASSERT_NE(at, std::wstring::npos);
    std::wstring expected = question;
    // Only the placeholder found in the untouched question is replaced. The %s that the name
    // brings along has to remain as it is.
    expected.replace(at, 2, L"100%d%s");
    ASSERT_EQ(_operator.boxes().size(), 2u);
    // The first box asked about op, the second about the user with the percent signs.
    EXPECT_EQ(_operator.boxes()[1], expected);
    EXPECT_NE(stored("100%d%s"), nullptr);
    EXPECT_EQ(stored("op"), nullptr);
    EXPECT_EQ(stored("100%d%s")->getAuthority(), kRightLive);
}

TEST_F(UserSetupTest, TheModalDriverFillsInTheEditorsAndNoTableLockIsHeldWhileTheyShow) {
    run([&](P& page, QWidget* window) {
        ModalDriver driver;
        // Prepares the driver to fill in the editor and its password dialog. These dialogs are
        // handled by the driver, so nothing is queued in _operator.
        driver.editUser({L"op", {D::kLiveCheck, D::kPtzCheck, D::kPlaybackCheck}, L"pw", L""});
        DialogOperator::click(page.widget(), P::kAddButton);
        EXPECT_TRUE(driver.dialogsDone());
        // The handlers are given in the order in which the dialogs open: the editor first, then
        // the password dialog that its button brings up. The click on that button returns when the
        // second handler has closed its dialog, and only then is OK clicked.
        driver.dialog<UserSetupDialog>([](UserSetupDialog& editor) {
            expectTableFree();
            DialogOperator::type(editor.widget(), D::kDescriptionEdit, "night shift");
            DialogOperator::click(editor.widget(), D::kPasswordButton);
            DialogOperator::click(editor.widget(), IDOK);
        });
        // The current password is asked when editing and compared with the stored digest.
        driver.dialog<PasswordSetupDialog>([](PasswordSetupDialog& passwords) {
            expectTableFree();
            DialogOperator::type(passwords.widget(), PasswordSetupDialog::kCurrentEdit, "pw");
            DialogOperator::type(passwords.widget(), PasswordSetupDialog::kNewEdit, "pw2");
            DialogOperator::type(passwords.widget(), PasswordSetupDialog::kConfirmEdit, "pw2");
            DialogOperator::click(passwords.widget(), IDOK);
        });
        select(page, L"op");
        DialogOperator::click(page.widget(), P::kEditButton);
        EXPECT_TRUE(driver.dialogsDone());
        // Answered with no, so that the user is still in the table for the check at the end.
        driver.answer(QMessageBox::No);
        DialogOperator::click(page.widget(), P::kRemoveButton);
        EXPECT_EQ(driver.boxes().size(), 1u);
        DialogOperator::click(window, IDOK);
    });
    // The removal question went to the driver and was counted there, so the operator must not have
    // met any box.
    EXPECT_TRUE(_operator.boxes().empty());
    // The second pass clicked no right, so the rights of the first one remain, next to the new
    // description and the digest of the new password.
    EXPECT_EQ(sqliteShell(database(), "SELECT description, authority, password FROM users WHERE name='op';"),
              "night shift|" + std::to_string(kRightLive | kRightPtz | kRightPlayback) + "|" + passwordDigest("pw2") + "\n");
}

TEST_F(UserSetupTest, TheTabAndTheEditorArePicturedInEnglishAndKorean) {
    // Nothing is compared here: the pictures are written to be looked at. 1033 and 1042 are the
    // Windows language ids of English and Korean.
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        stop();
        start("DIVEZ11");
        // Set after start(), which always chooses English, and before run(), so that the page is
        // built with this language.
        LanguageIdentifier::getInstance()->setLanguage(language);
        storeUser("op", kRightLive | kRightPlayback);
        storeUser("night", 0);
        run([&](P& page, QWidget* window) {
            select(page, L"op");
            window->grab().save(QString::fromStdString(png(std::string("UsersTab") + suffix)));
            _operator.then([&](QWidget* dialog) {
                DialogOperator::type(dialog, D::kNameEdit, "guard");
                DialogOperator::type(dialog, D::kDescriptionEdit, "Front desk");
                for (uint32_t id : {D::kLiveCheck, D::kPtzCheck, D::kPlaybackCheck}) {
                    DialogOperator::click(dialog, id);
                }
                dialog->grab().save(QString::fromStdString(png(std::string("UserEditorAdding") + suffix)));
                // Every editor in this test is cancelled, so the users shown stay as they were
                // stored for the next picture.
                DialogOperator::click(dialog, IDCANCEL);
            });
            DialogOperator::click(page.widget(), P::kAddButton);
            // Selects the default user, so that the editor is also pictured with its fields
            // locked.
            select(page, defaultName());
            _operator.then([&](QWidget* dialog) {
                dialog->grab().save(QString::fromStdString(png(std::string("UserEditorDefaultUser") + suffix)));
                DialogOperator::click(dialog, IDCANCEL);
            });
            DialogOperator::click(page.widget(), P::kEditButton);
            DialogOperator::click(window, IDCANCEL);
        });
        stop();
        start("BIRCH");
        LanguageIdentifier::getInstance()->setLanguage(language);
        // All rights except PTZ, which has no box in this edition, so the editor is pictured with
        // every visible box checked.
        storeUser("op", kAllRights & ~kRightPtz);
        run([&](P& page, QWidget* window) {
            select(page, L"op");
            _operator.then([&](QWidget* dialog) {
                dialog->grab().save(QString::fromStdString(png(std::string("UserEditorBirch") + suffix)));
                DialogOperator::click(dialog, IDCANCEL);
            });
            DialogOperator::click(page.widget(), P::kEditButton);
            // The tab is pictured after the editor has closed, still with op selected and its
            // rights listed.
            window->grab().save(QString::fromStdString(png(std::string("UsersTabBirch") + suffix)));
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

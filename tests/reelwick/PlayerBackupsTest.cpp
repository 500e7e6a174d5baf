/*
 * Opens the player on storage files written by the tests and checks what it makes of them: the
 * recorded days, the enabled buttons, the layout and the message boxes. A test writes a file,
 * arranges the answers to boxes that may come, opens the player and pumps messages until it has
 * settled. Closing the player before the next open gives each case a fresh one. Password dialogs
 * are answered by a function polled from the message loop, since the test's own code can't act
 * while a modal dialog is up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>

#include "PlayerFixture.h"
#include "PlayerStorage.h"

namespace {
// Each byte becomes one wide character, so only ASCII text comes out unchanged.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class PlayerBackups : public ::testing::Test, public PlayerFixture {
protected:
    // One disabled button is enough for false, so a false result doesn't mean that all of them are
    // disabled.
    bool playbackEnabled() {
        for (uint32_t id = ReelwickDlg::kFirst; id <= ReelwickDlg::kLast; ++id) {
            if (!dialog().tool(id)->isWindowEnabled()) return false;
        }
        return true;
    }
    // Opens the player and waits for the calendar (opened) or the box (refused); true when opened.
    bool opens(const std::vector<std::wstring>& arguments) {
        // Taken before the open, because the texts of earlier cases stay in the list: only a box
        // beyond this count means that this open was refused.
        const size_t boxes = boxTexts().size();
        answerNextBox();
        ReelwickDlg& player = open(arguments);
        const bool settled = pumpUntil([&] {
            return boxTexts().size() > boxes || !player.timeline()->calendar()->getRecordedDays().empty();
        });
        EXPECT_TRUE(settled);
        return boxTexts().size() == boxes;
    }
};
} // namespace

TEST_F(PlayerBackups, TheCommandLineAndTheBackupDecideWhatOpens) {
    const std::string plain = folder().file("plain.strg");
    playerstorage::write(plain, 4);
    const std::string selfPlaying = folder().file("backup.exe");
    // The storage starts 4096 bytes into this file, which is the offset the self-playing case
    // passes below.
    playerstorage::write(selfPlaying, 4, 4096);
    const std::string text = folder().file("notes.txt");
    std::ofstream(text) << "not a storage\n";
    const std::string truncated = folder().file("truncated.strg");
    playerstorage::write(truncated, 4);
    std::filesystem::resize_file(truncated, 2048);
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        bool opened;
    };
    // A path and an offset are both required, and a third argument is ignored. 4294967295 still
    // fits 32 bits but points far beyond the end of the file; the offsets after it fail as text or
    // by their range. Each refused case must end with the same message.
    const Case cases[] = {
        {"no argument", {}, false},
        {"one argument", {wide(plain)}, false},
        {"three arguments", {wide(plain), L"0", L"extra"}, true},
        {"offset 0", {wide(plain), L"0"}, true},
        {"a self-playing backup at its storage's offset", {wide(selfPlaying), L"4096"}, true},
        {"the largest offset", {wide(plain), L"4294967295"}, false},
        {"a negative offset", {wide(plain), L"-1"}, false},
        {"trailing junk", {wide(plain), L"12x"}, false},
        {"an empty offset", {wide(plain), L""}, false},
        {"an offset beyond 32 bits", {wide(plain), L"99999999999"}, false},
        {"a missing file", {wide(folder().file("missing.strg")), L"0"}, false},
        {"a text file", {wide(text), L"0"}, false},
        {"a truncated storage", {wide(truncated), L"0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opens(c.arguments), c.opened);
        if (c.opened) {
            EXPECT_EQ(dialog().timeline()->calendar()->getRecordedDays().size(), 2u);
            EXPECT_TRUE(playbackEnabled());
        } else {
            EXPECT_EQ(boxTexts().back(), L"Can't read data from media.");
            EXPECT_FALSE(playbackEnabled());
            EXPECT_TRUE(dialog().isWindowVisible()) << "the window stays";
            EXPECT_TRUE(dialog().timeline()->calendar()->getRecordedDays().empty());
        }
        close();
    }
}

TEST_F(PlayerBackups, TheCameraCountChoosesTheLayoutAndTheRadios) {
    struct Case {
        int cameras;
        int layout;
        bool radios[4];
    };
    // Three cameras choose layout 1 and enable the first two radios; one camera chooses layout 0
    // and enables only the first. The radio ids follow kOneScreen in the order of the layouts, so
    // kOneScreen + layout is the one that must be checked.
    for (const Case& c : {Case{3, 1, {true, true, false, false}}, Case{1, 0, {true, false, false, false}}}) {
        SCOPED_TRACE(c.cameras);
        const std::string path = folder().file("cameras" + std::to_string(c.cameras) + ".strg");
        playerstorage::write(path, c.cameras);
        ASSERT_TRUE(opens({wide(path), L"0"}));
        // opens waits only for the calendar, so the camera count and the layout are waited for on
        // their own.
        ASSERT_TRUE(pumpUntil([&] { return dialog().timeline()->bar()->cameraCount() == c.cameras; }));
        ASSERT_TRUE(pumpUntil([&] { return dialog().currentLayout() == c.layout; }));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog().tool(ReelwickDlg::kOneScreen + i)->isWindowEnabled(), c.radios[i]) << "radio " << i;
        }
        EXPECT_EQ(dialog().tool(ReelwickDlg::kOneScreen + c.layout)->getCheck(), platform::ui::BST_CHECKED);
        EXPECT_FALSE(dialog().timeline()->bar()->scrollBar().isWindowVisible());
        EXPECT_FALSE(dialog().tool(ReelwickDlg::kPreviousPage)->isWindowEnabled());
        EXPECT_FALSE(dialog().tool(ReelwickDlg::kNextPage)->isWindowEnabled());
        close();
    }
}

namespace {
// Answers the control's password dialogs as they show, one answer each: the text and OK, or Cancel for
// none. The box a refused text brings is answered with its first button and its title and text kept in
// `boxes`.
void answerPasswords(std::vector<std::optional<QString>> answers, std::vector<std::wstring>* boxes) {
    // The function runs many times and holds its captures by value, so the position in the answers
    // sits behind a shared pointer to carry over from run to run. The pointer `boxes` is not
    // owned: its vector has to outlive the polling.
    auto next = std::make_shared<size_t>(0);
    // A QPointer becomes null when its window is destroyed, so a later dialog at the same address
    // isn't taken for the one already answered.
    auto answered = std::make_shared<QPointer<QWidget>>();
    PlayerFixture::retryFromLoop(std::chrono::milliseconds(10), [=] {
        // Refusal boxes are handled before the dialogs and use up no answer. Polling stops with
        // the last answer, so that answer must be one that brings no refusal: Cancel or the right
        // password.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes->push_back(box->windowTitle().toStdWString() + L": " + box->text().toStdWString());
            box->buttons().front()->click();
            return false;
        }
        // The dialog is a window of its own below the player's: the one answered last may still show.
        QLineEdit* edit = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QLineEdit* candidate : top->findChildren<QLineEdit*>()) {
                if (candidate->echoMode() == QLineEdit::Password && candidate->isVisible() &&
                    candidate->window() != answered->data()) {
                    edit = candidate;
                }
            }
        }
        if (!edit) {
            return false;
        }
        *answered = edit->window();
        // The index stays in range because the run that uses the last answer returns true. The
        // position and the window are recorded before the click, so they are already up to date if
        // the click leads to another run.
        const std::optional<QString>& answer = answers[(*next)++];
        if (answer) {
            edit->setText(*answer);
        }
        const bool last = *next == answers.size();
        for (QPushButton* button : edit->window()->findChildren<QPushButton*>()) {
            // A missing answer means Cancel, and the text has to match the button's label exactly.
            if (button->text() == (answer ? "OK" : "Cancel")) {
                button->click();
                return last;
            }
        }
        ADD_FAILURE() << "no button";
        return true;
    });
}
} // namespace

TEST_F(PlayerBackups, AProtectedStorageAsksItsPasswordThroughTheControl) {
    const std::string path = folder().file("locked.strg");
    playerstorage::writeProtected(path, 4, "secret");
    const std::wstring location(path.begin(), path.end());
    std::vector<std::wstring> refusals;

    const std::wstring refused = L"Backup Media Player: Invalid Password.";
    // Cancel leaves the player open with nothing loaded, and no read failure is claimed.
    answerPasswords({std::nullopt}, &refusals);
    // Ready for a read-failure box that must not come; the empty boxTexts below proves it didn't,
    // and stopAnswering then withdraws the offer.
    answerNextBox();
    ReelwickDlg& cancelled = open({location, L"0"});
    // Event 0x101 is expected once when the password is cancelled, and not at all in the last
    // part, where the right one opens the backup. The count starts afresh with each open.
    ASSERT_TRUE(pumpUntil([&] { return fired(0x101) == 1; }));
    EXPECT_FALSE(playbackEnabled());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(refusals.empty());
    EXPECT_TRUE(cancelled.timeline()->calendar()->getRecordedDays().empty());
    EXPECT_TRUE(cancelled.isWindowVisible());
    stopAnswering();
    close();

    // Each wrong password is said under the player's title and asked again; Cancel after them says nothing more.
    answerPasswords({QString("wrong"), QString("worse"), std::nullopt}, &refusals);
    open({location, L"0"});
    ASSERT_TRUE(pumpUntil([&] { return fired(0x101) == 1; }));
    // The first part added nothing to the list, so these two entries come from the two wrong
    // passwords alone.
    EXPECT_EQ(refusals, (std::vector<std::wstring>{refused, refused}));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(playbackEnabled());
    close();

    // A wrong password, then the right one: the backup plays without a restart.
    refusals.clear();
    answerPasswords({QString("wrong"), QString("secret")}, &refusals);
    ReelwickDlg& right = open({location, L"0"});
    // Two recorded days are what a written storage holds, so reaching them shows that the second
    // answer unlocked it within the same open.
    ASSERT_TRUE(pumpUntil([&] { return right.timeline()->calendar()->getRecordedDays().size() == 2; }));
    EXPECT_EQ(refusals, std::vector<std::wstring>{refused});
    EXPECT_EQ(fired(0x101), 0);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(playbackEnabled());
}

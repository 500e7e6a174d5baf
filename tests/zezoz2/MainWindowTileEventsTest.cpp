// The viewer control's tile, layout and voice events handed to the real main window's event sink: the
// text-in rows on a click, the page buttons for a camera, and what each voice stop reason shows.
#include <gtest/gtest.h>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "platform/com/Variant.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {
// Event ids handed to onControlEvent by fire.
constexpr DISPID kCameraClicked = 0x1;
constexpr DISPID kCameraChanged = 0x5;
constexpr DISPID kLayoutChanged = 0x6;
constexpr DISPID kVoiceStopped = 0x1A;
// Shares the value 0x6 with kLayoutChanged without a clash: this one goes to setProperty as a
// property id, the other to onControlEvent as an event id.
constexpr DISPID kCameraProperty = 0x6;
// A method id, invoked on the control to take the sign board down between cases.
constexpr DISPID kHideSignBoard = 0x10F;
constexpr uint32_t kVoiceButton = 4142;
constexpr uint32_t kNextPage = 4116;
constexpr uint32_t kPreviousPage = 4117;

// Dereferenced without a check, so call it only while the main window exists, as in the step given
// to inMainWindow.
Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

// The sink takes pointers, which point into args and so are valid only until the call returns. The
// arguments keep the order in which the caller lists them.
void fire(DISPID id, const std::vector<Variant>& args) {
    platform::com::ControlSite::EventArgs pointers;
    for (const Variant& arg : args) {
        pointers.push_back(&arg);
    }
    mainWindow().onControlEvent(id, pointers);
}

void setCamera(int16_t camera) {
    // Read before the property is set; afterwards both event arguments would be the new camera.
    // Going from 2 to 5 must fire (2, 5).
    const int16_t previous = mainWindow().control().GetCamera();
    mainWindow().control().setProperty(kCameraProperty, Variant::i2(camera));
    fire(kCameraChanged, {Variant::i2(previous), Variant::i2(camera)});
}

bool enabled(uint32_t command) { return mainWindow().button(command)->isWindowEnabled(); }

class MainWindowTileEventsTest : public ProgramFixture {
protected:
    // Runs the step in the logged-in main window, then closes it.
    void inMainWindow(const std::function<void()>& step) {
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        // The condition holds the step back until the login has put a user name into the
        // Authorizer. A failed ASSERT in the step returns only from the step, so the window is
        // still closed and the program ends.
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            step();
            closeMainWindow();
        });
        // The calls above only queue the script; it plays while runProgram is running.
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }
};
} // namespace

TEST_F(MainWindowTileEventsTest, TheCurrentTilesClickKeepsTheTextInRows) {
    std::vector<int32_t> rows;
    inMainWindow([&] {
        TextInPanel& panel = *mainWindow().textInPanel();
        setCamera(2);
        panel.addLine(L"RECEIPT 1", true, true);
        rows.push_back(panel.list().getItemCount());
        fire(kCameraClicked, {Variant::i2(2), Variant::i4(10), Variant::i4(10)});
        rows.push_back(panel.list().getItemCount());
        rows.push_back(mainWindow().control().GetCamera());
        // No setCamera goes before this click, so the camera 5 read below has to come from the
        // sink's handling of the click.
        fire(kCameraClicked, {Variant::i2(5), Variant::i4(10), Variant::i4(10)});
        rows.push_back(panel.list().getItemCount());
        rows.push_back(mainWindow().control().GetCamera());
    });
    // Checked after the program has ended: fewer than five values mean that the step did not run
    // to its end, and the indexing below would be out of range.
    ASSERT_EQ(rows.size(), 5u);
    // Without rows to begin with, the next check would hold for an empty list too.
    EXPECT_GT(rows[0], 0);
    EXPECT_EQ(rows[1], rows[0]) << "the current tile's click keeps the rows";
    EXPECT_EQ(rows[2], 2);
    EXPECT_EQ(rows[3], 0) << "another tile's click clears them";
    EXPECT_EQ(rows[4], 5);
}

// 64 tiles offered and 16 shown: the page buttons follow the page of the current camera, and a layout
// value outside the table changes no layout but still updates them.
TEST_F(MainWindowTileEventsTest, ThePageButtonsFollowTheCurrentCamerasPage) {
    inMainWindow([&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_EQ(window.control().GetMaxCameraCount(), 64);
        // The result is read on the next line, so the command has to be handled before sendMessage
        // returns.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4111, 0);
        ASSERT_EQ(window.screenLayout(), 3);
        struct Case {
            int16_t camera;
            bool previous, next;
        };
        // With 16 tiles to a page, 20 lies on the second of four pages, 3 on the first and 60 on
        // the last. None is next to a page border, so the cases hold whether cameras count from 0
        // or from 1.
        for (const Case& c : {Case{20, true, true}, Case{3, false, true}, Case{60, true, false}}) {
            setCamera(c.camera);
            EXPECT_EQ(enabled(kPreviousPage), c.previous) << c.camera;
            EXPECT_EQ(enabled(kNextPage), c.next) << c.camera;
        }
        // Camera 20 enables the previous-page button first. The property then moves to 3 without a
        // camera event, so only the layout event can disable the button, while its 12 leaves the
        // layout at 3.
        setCamera(20);
        window.control().setProperty(kCameraProperty, Variant::i2(3));
        fire(kLayoutChanged, {Variant::i4(3), Variant::i4(12)});
        EXPECT_EQ(window.screenLayout(), 3);
        EXPECT_TRUE(window.isButtonChecked(4111));
        EXPECT_FALSE(enabled(kPreviousPage));
    });
}

// Each voice stop reason: its box (read by the driver) or sign board, or nothing; any reason releases the
// voice button.
TEST_F(MainWindowTileEventsTest, EachVoiceStopReasonShowsItsTextAndReleasesTheButton) {
    struct Case {
        int32_t reason;
        const char* first;  // null: no box
        const char* second;
        QMessageBox::Icon icon;
    };
    // Reason 5 has no box but a sign board, checked apart from the table; 0, 8 and 42 expect
    // neither. The icon is compared only where a box is expected.
    const Case cases[] = {
        {1, "IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ALREADY", QMessageBox::Information},
        {2, "IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ON_PLAYBACK", QMessageBox::Information},
        {3, "IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_ON_MUTE", QMessageBox::Information},
        {4, "IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_NOT_SUPPROTED", QMessageBox::Information},
        {5, nullptr, nullptr, QMessageBox::NoIcon},
        {6, "IDS_VOICE_TRANSMISSION_STOPPED", "IDS_VOICE_TRANSMISSION_ON_PLAYBACK", QMessageBox::Information},
        {7, "IDS_VOICE_TRANSMISSION_STOPPED", "IDS_VOICE_TRANSMISSION_ON_MUTE", QMessageBox::Information},
        {100, "IDS_VOICE_TRANSMISSION_FAILED", "IDS_VOICE_TRANSMISSION_NO_DEVICE", QMessageBox::Warning},
        {0, nullptr, nullptr, QMessageBox::NoIcon},
        {8, nullptr, nullptr, QMessageBox::NoIcon},
        {42, nullptr, nullptr, QMessageBox::NoIcon},
    };
    inMainWindow([&] {
        Zezoz2Dlg& window = mainWindow();
        auto* voice = dynamic_cast<ImageCheckButton*>(window.button(kVoiceButton));
        ASSERT_NE(voice, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reason);
            // Checked anew in each round, so that the release seen below belongs to this reason
            // and not to the one before.
            voice->setChecked(true);
            // The driver's list grows over the whole loop, so each case compares with the count
            // just before its event.
            const size_t boxes = _driver.boxes().size();
            fire(kVoiceStopped, {Variant::i4(c.reason)});
            EXPECT_FALSE(window.isButtonChecked(kVoiceButton));
            if (c.first) {
                // An ASSERT, because back() below needs at least one box.
                ASSERT_EQ(_driver.boxes().size(), boxes + 1);
                EXPECT_EQ(_driver.boxes().back().text, languageText(c.first) + L"\r\n\r\n" + languageText(c.second));
                EXPECT_EQ(_driver.boxes().back().icon, c.icon);
            } else {
                EXPECT_EQ(_driver.boxes().size(), boxes);
            }
            const std::vector<std::wstring> boards =
                c.reason == 5 ? std::vector<std::wstring>{languageText("IDS_VOICE_OFF")} : std::vector<std::wstring>{};
            EXPECT_EQ(shownMessages(), boards);
            // A board left from reason 5 would still be listed for reason 6, which expects none.
            window.control().invoke(kHideSignBoard);
        }
    });
}

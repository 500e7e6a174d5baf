// The main window's setup menu as it opens under the setup button: its entries in the theme's colours,
// readable, in English and Korean.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
// What one opening of the menu yields. The three vectors run in parallel, one element per item in
// menu order, and stay empty when the menu had no window to look at.
struct MenuLook {
    std::vector<std::wstring> texts;
    std::vector<QRgb> faces;
    // Pixels of each row in neither the face nor the border colour: the drawn text.
    std::vector<int> textPixels;
    QRgb themeFace = 0;
};

class MainWindowMenuTest : public ProgramFixture {
protected:
    // Stores the language before the program starts. The batch has its own scope, so it is
    // committed and destroyed before the setup is closed.
    void startIn(int32_t language) {
        ::Setup& setup = *::Setup::getInstance();
        setup.open(bin() + "/setup.db");
        {
            SetupBatch batch(setup);
            batch.database().setInt("display/Language", language);
            batch.commit(0);
        }
        setup.close();
    }
    // Opens the setup menu in the logged-in main window and looks at it before cancelling it.
    MenuLook openSetupMenu(const std::string& png) {
        MenuLook look;
        // The condition below waits for a user name, so a name left from an earlier run in this
        // process would meet it before the login.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            Zezoz2Dlg& window = *ProgramState::mainWindow();
            PopupMenu& menu = window.setupPopupMenu();
            // Queued before the command is sent, so that it fires from the event loop while the
            // menu is open. The right click at its end closes the menu and lets the send return.
            QTimer::singleShot(0, [&] {
                if (!menu.getSafeHwnd()) {
                    return;
                }
                const QImage picture = menu.widget()->grab().toImage();
                picture.save(QString::fromStdString(pngPath(png)));
                look.themeFace = OemIdentifier::getInstance()->getLnf()->getColor(115);
                for (int32_t i = 0; i < menu.getItemCount(); ++i) {
                    const PopupMenuItem& item = *menu.findItem(i, true);
                    look.texts.push_back(item.text);
                    const QRect row(item.x, item.y, item.width, item.height);
                    look.faces.push_back(picture.pixel(row.left() + 2, row.center().y()));
                    const QRgb border = picture.pixel(row.left(), row.top());
                    int count = 0;
                    // QRect's right() and bottom() are the last pixel inside, so both loops leave
                    // out the outermost pixels: a row 20 high from 0 is scanned from 1 to 18.
                    for (int y = row.top() + 1; y < row.bottom(); ++y) {
                        for (int x = row.left() + 1; x < row.right(); ++x) {
                            const QRgb pixel = picture.pixel(x, y);
                            count += pixel != look.faces.back() && pixel != border;
                        }
                    }
                    look.textPixels.push_back(count);
                }
                platform::ui::sendMessage(menu.handle(), platform::ui::WM_RBUTTONDOWN, 0, 0);
            });
            platform::ui::sendMessage(window.handle(), platform::ui::WM_COMMAND, 4103, 0);
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        return look;
    }
};
} // namespace

// The texts are only the first two entries expected; further entries are checked for colour and
// drawn text but not for wording.
struct MenuCase {
    int32_t language;
    std::vector<std::wstring> texts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MenuCase's namespace.
// Without it a failing case prints as raw bytes.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.language; }

// The fixture already has GoogleTest's Test as a base, so only the parameter interface is added;
// TestWithParam would bring in a second Test.
class SetupMenuTest : public MainWindowMenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SetupMenuTest, ShowsItsEntriesInTheThemeColours) {
    const MenuCase& c = GetParam();
    startIn(c.language);
    const MenuLook look = openSetupMenu("setup-menu-" + std::to_string(c.language));
    // An assertion rather than an expectation, because the next lines index the first two texts.
    ASSERT_GE(look.texts.size(), 2u);
    EXPECT_EQ(c.texts[0], look.texts[0]);
    EXPECT_EQ(c.texts[1], look.texts[1]);
    EXPECT_NE(0u, look.themeFace & 0xFF000000u) << "the theme has no menu face colour";
    for (size_t i = 0; i < look.texts.size(); ++i) {
        // The theme gives the face (no black rows) and the text stands out of it.
        EXPECT_EQ(look.themeFace | 0xFF000000u, look.faces[i] | 0xFF000000u) << i;
        EXPECT_NE(0u, look.faces[i] & 0xFFFFFFu) << i;
        EXPECT_GT(look.textPixels[i], 20) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SetupMenuTest,
                         ::testing::Values(MenuCase{1033, {L"Setup", L"Remote setup"}},
                                           MenuCase{1042, {L"\uC124\uC815", L"\uC6D0\uACA9 \uC124\uC815"}}),
                         [](const auto& info) { return std::to_string(info.param.language); });

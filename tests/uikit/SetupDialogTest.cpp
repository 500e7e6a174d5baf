/*
 * Checks a settings dialog that adds a tab control above its buttons and lays a page over it. The
 * dialogs are built from templates registered in SetUp, which has to happen before any create
 * call. During initialisation the base dialog makes the tab control, and SetupDialog then adds the
 * tabs and creates the page to match. Later size messages go through windowProc, which fits the
 * tab control between the dialog's edges and the anchor button. A dialog made with kNoTab goes
 * through the same steps without a tab control.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/WindowPos.h"
#include "uikit/AbstractSetupDialog.h"
#include "uikit/AbstractTabPage.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kSetupTemplate = 9300;
constexpr uint32_t kPageTemplate = 9301;
constexpr uint32_t kPageEdit = 1001;

void addTemplates() {
    DialogTemplate setup;
    setup.caption = L"Setup";
    setup.rect = CRect(0, 0, 600, 440);
    setup.style = WS_POPUP | WS_CAPTION;
    // The top of the OK button, y 400, sets where the tab control ends, because SetupDialog passes
    // IDOK as the anchor.
    setup.items = {{L"BUTTON", L"OK", IDOK, CRect(420, 400, 500, 426), WS_TABSTOP | BS_DEFPUSHBUTTON},
                   {L"BUTTON", L"Cancel", IDCANCEL, CRect(510, 400, 590, 426), WS_TABSTOP}};
    DialogTemplates::add(kSetupTemplate, setup);
    DialogTemplate page;
    page.rect = CRect(0, 0, 100, 100);
    page.style = WS_CHILD;
    page.items = {{L"STATIC", L"Site name", 1000, CRect(12, 40, 112, 60), SS_LEFT},
                  {L"EDIT", L"", kPageEdit, CRect(120, 38, 300, 60), WS_TABSTOP | WS_BORDER}};
    DialogTemplates::add(kPageTemplate, page);
}

class SitePage : public AbstractTabPage {
public:
    void loadSettings() override { setDlgItemText(kPageEdit, L"Warehouse"); }
    // Refuses to save while the edit is empty, which gives the tests both results of saveSettings.
    bool saveSettings() override { return !getDlgItemText(kPageEdit).empty(); }
};

class SetupDialog : public AbstractSetupDialog {
public:
    SetupDialog() : AbstractSetupDialog(kSetupTemplate, IDOK) {}
    bool onInitDialog() override {
        // The base has to run first: it creates the tab control that the following lines fill and
        // that the page is placed on.
        AbstractSetupDialog::onInitDialog();
        getTab().insertItem(0, L"Site");
        getTab().insertItem(1, L"Cameras");
        pageMade = page.createInTab(kPageTemplate, this, &getTab());
        page.loadSettings();
        page.showWindow(SW_SHOW);
        return true;
    }
    SitePage page;
    bool pageMade = false;
};

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override { addTemplates(); }
};
} // namespace

TEST_F(SetupDialogTest, TheTabFillsTheDialogDownToTheAnchor) {
    SetupDialog dialog;
    // A size message before the dialog is initialised leaves the tab control alone.
    dialog.windowProc(WM_SIZE, 0, makePointLParam(600, 440));
    EXPECT_FALSE(dialog.isInitialized());
    EXPECT_EQ(dialog.getTab().getSafeHwnd(), 0u);

    ASSERT_TRUE(dialog.create(kSetupTemplate));
    ASSERT_TRUE(dialog.isInitialized());
    EXPECT_EQ(dialog.getTab().getDlgCtrlID(), 0u);
    // A margin of 6 pixels on each side: the right edge is 600 - 6 = 594, and the bottom is the
    // button's top less the margin, 400 - 6 = 394.
    EXPECT_EQ(dialog.childRect(dialog.getTab()), CRect(6, 6, 594, 394));
    EXPECT_EQ(dialog.getTab().getStyle(), WS_CHILD | WS_VISIBLE | WS_TABSTOP);

    // The page lies exactly on the tab control, right behind it.
    ASSERT_TRUE(dialog.pageMade);
    EXPECT_EQ(dialog.childRect(dialog.page), CRect(6, 6, 594, 394));
    const std::vector<CWnd*> order = zOrderOfSiblings(dialog.getTab());
    const auto tab = std::find(order.begin(), order.end(), &dialog.getTab());
    ASSERT_NE(tab, order.end());
    // Makes sure that there is a sibling behind the tab control before the iterator after it is
    // dereferenced.
    ASSERT_NE(tab + 1, order.end());
    EXPECT_EQ(*(tab + 1), &dialog.page);
    EXPECT_TRUE(dialog.page.saveSettings());
    dialog.page.setDlgItemText(kPageEdit, L"");
    EXPECT_FALSE(dialog.page.saveSettings());

    // Growing the dialog grows the tab control without moving it.
    dialog.moveWindow(CRect(0, 0, 700, 440));
    dialog.windowProc(WM_SIZE, 0, makePointLParam(700, 440));
    // The right edge follows the new width, 700 - 6 = 694. The bottom stays at 394 because the
    // anchor button has not moved.
    EXPECT_EQ(dialog.childRect(dialog.getTab()), CRect(6, 6, 694, 394));
}

TEST_F(SetupDialogTest, ThePageShowsInsideTheTabFrame) {
    SetupDialog dialog;
    ASSERT_TRUE(dialog.create(kSetupTemplate));
    dialog.showWindow(SW_SHOW);
    const std::string path = "setup_dialog.png";
    ASSERT_TRUE(renderToPng(dialog, path));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(600, 440));
    // The page's edit (white inside) shows through the tab control's display area.
    EXPECT_EQ(image.pixelColor(6 + 200, 6 + 49), QColor(255, 255, 255));
    EXPECT_EQ(dialog.page.getDlgItemText(kPageEdit), L"Warehouse");
}

TEST_F(SetupDialogTest, BasePageDefaultsDoNothing) {
    AbstractTabPage page;
    // A page that overrides nothing must not keep a dialog from saving, so the default answer is
    // true.
    EXPECT_TRUE(page.saveSettings());
    page.loadDefaults();
    page.loadSettings();
    CTabCtrl tab;
    // Without a parent the page cannot be created, and the call reports that by returning false.
    EXPECT_FALSE(page.createInTab(kPageTemplate, nullptr, &tab));
}

TEST_F(SetupDialogTest, AOnePageDialogHasNoTab) {
    class OnePage : public AbstractSetupDialog {
    public:
        OnePage() : AbstractSetupDialog(kSetupTemplate, kNoTab) {}
    };
    OnePage dialog;
    ASSERT_TRUE(dialog.create(kSetupTemplate));
    EXPECT_TRUE(dialog.isInitialized());
    EXPECT_EQ(dialog.getTab().getSafeHwnd(), 0u);
    // Resizing checks that the size handling copes with a missing tab control and does not create
    // one late.
    dialog.moveWindow(CRect(0, 0, 700, 440));
    dialog.windowProc(WM_SIZE, 0, makePointLParam(700, 440));
    EXPECT_EQ(dialog.getTab().getSafeHwnd(), 0u);
}

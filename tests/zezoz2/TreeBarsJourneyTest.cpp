// The left panel's trees and their theme scroll bars in the real program: a site tree longer than its
// place shows its bars, the bars go with the panel and with the tab, and scroll the tree.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Window.h"
#include "uikit/ScrollBar.h"
#include "uikit/TextBox.h"
#include "uikit/TreeBox.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
constexpr int kSites = 60;

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

void command(uint32_t id) {
    sendMessage(mainWindow().getSafeHwnd(), WM_COMMAND, id, 0);
    pumpMessages();
}

// Whether the tree's vertical bar is on screen. The tree's one column is as wide as the tree, so its
// content never overflows sideways: the horizontal bar and the corner stay hidden.
bool barsShown(const TreeBox& tree) {
    EXPECT_FALSE(tree.getHorizontalBar()->isWindowVisible());
    EXPECT_FALSE(tree.getCorner()->isWindowVisible());
    return tree.getVerticalBar()->isWindowVisible();
}

class TreeBarsJourneyTest : public ProgramFixture {
protected:
    // Sites "<name> 01" to "<name> 60" of four cameras in the operator's language.
    void seed(int32_t language, const std::string& name) {
        std::filesystem::create_directories(dataFile(""));
        ::Setup& setup = *::Setup::getInstance();
        setup.open(dataFile("setup.db"));
        {
            SetupBatch batch(setup);
            batch.database().setInt(kSetupLanguage, language);
            batch.commit(0);
        }
        setup.close();
        SiteContainer& sites = *SiteContainer::getInstance();
        sites.open(dataFile("app.db"), false);
        for (int i = 1; i <= kSites; ++i) {
            auto site = std::make_unique<Site>();
            site->setName(name + (i < 10 ? " 0" : " ") + std::to_string(i));
            site->setAddress("10.0.0." + std::to_string(i));
            site->setCameraCount(4);
            ASSERT_TRUE(sites.add(site));
        }
        sites.close();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    }
    // Runs the walk once the operator is logged in.
    void walk(const std::function<void()>& steps) {
        bool walked = false;
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            steps();
            walked = true;
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        EXPECT_TRUE(walked);
    }
    QImage picture(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            pumpMessages();
        }
        const QImage shown = mainWindow().widget()->grab().toImage();
        shown.save(QString::fromStdString(pngPath(name)));
        return shown;
    }
};
} // namespace

TEST_F(TreeBarsJourneyTest, TheBarsFollowThePanelAndTheTabAndScrollTheTree) {
    seed(1033, "Warehouse");
    walk([&] {
        TreeBox& sites = *mainWindow().siteTree();
        TreeBox& found = *mainWindow().autoSiteTree();
        // The panel starts closed: the trees were hidden before the window first showed.
        EXPECT_FALSE(barsShown(sites));
        EXPECT_FALSE(barsShown(found));

        command(4118);
        ASSERT_TRUE(sites.isWindowVisible());
        EXPECT_TRUE(barsShown(sites));
        EXPECT_FALSE(barsShown(found));
        VerticalScrollBar& bar = *sites.getVerticalBar();
        EXPECT_TRUE(bar.isScrollable()) << "sixty sites are more than the tree shows";
        const CRect tree = mainWindow().childRect(sites);
        EXPECT_EQ(mainWindow().childRect(bar).left, tree.right);
        EXPECT_EQ(mainWindow().childRect(bar).top, tree.top);
        EXPECT_EQ(mainWindow().childRect(*sites.getHorizontalBar()).top, tree.bottom);
        const QImage sitePanel = picture("TreeBarsSitePanel");

        // The bar's arrow scrolls by a row, its thumb dragged down to the end.
        const HTREEITEM first = sites.getRootItem();
        const int32_t firstTop = sites.getItemRect(first).top;
        QTest::mouseClick(bar.getSecondArrow()->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        pumpMessages();
        EXPECT_EQ(getScrollPos(sites, SB_VERT), 1);
        EXPECT_LT(sites.getItemRect(first).top, firstTop) << "the tree moved with its bar";
        const CRect thumb = bar.getThumbRect();
        QTest::mousePress(bar.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(thumb.centerPoint().x, thumb.top + 2));
        QTest::mouseMove(bar.widget(), QPoint(thumb.centerPoint().x, bar.getClientRect().height() + 200));
        QTest::mouseRelease(bar.widget(), Qt::LeftButton, Qt::NoModifier,
                            QPoint(thumb.centerPoint().x, bar.getClientRect().height() + 200));
        pumpMessages();
        SCROLLINFO end;
        getScrollInfo(sites, SB_VERT, end);
        EXPECT_EQ(end.nPos, end.nMax + 1 - static_cast<int32_t>(end.nPage));
        HTREEITEM last = first;
        while (HTREEITEM next = sites.getNextSiblingItem(last)) {
            last = next;
        }
        EXPECT_FALSE(sites.getItemRect(last).isEmpty()) << "the last site is in view";
        EXPECT_GT(bar.getThumbRect().top, thumb.top);
        picture("TreeBarsSitePanelScrolled");

        // The bars follow the tree's rows when the search narrows it and when it is emptied again.
        mainWindow().siteSearchBox()->setWindowText(L"Warehouse 0");
        command(4158);
        EXPECT_EQ(sites.getItemText(sites.getRootItem()), L"001 : Warehouse 01 (10.0.0.1)");
        EXPECT_FALSE(bar.isScrollable()) << "nine sites fit";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isWindowVisible(); })) << "no bar while the rows fit";
        mainWindow().siteSearchBox()->setWindowText(L"");
        command(4158);
        EXPECT_TRUE(bar.isScrollable());
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isWindowVisible(); }));

        // Only the tree of the tab on show has its bars.
        command(4138);
        EXPECT_FALSE(barsShown(sites));
        EXPECT_FALSE(barsShown(found)) << "the empty tree of found recorders has no bar";
        command(4137);
        EXPECT_FALSE(barsShown(sites));
        EXPECT_FALSE(barsShown(found));
        // The search field looks the same on the favorite tab, where its box is hidden, as on the site tab
        // with the box empty (its left end, where a caret may show, aside).
        const QImage favoritePanel = picture("TreeBarsFavoritePanel");
        const QRect field(20, 53, 160, 20);
        EXPECT_EQ(favoritePanel.copy(field), sitePanel.copy(field));
        command(4136);
        EXPECT_TRUE(barsShown(sites));
        EXPECT_FALSE(barsShown(found));

        // Closing the panel takes the bars with it, and opening it brings the tab's bars back.
        command(4119);
        EXPECT_FALSE(sites.isWindowVisible());
        EXPECT_FALSE(barsShown(sites));
        EXPECT_FALSE(barsShown(found));
        picture("TreeBarsPanelHidden");
        command(4118);
        EXPECT_TRUE(barsShown(sites));
        EXPECT_EQ(mainWindow().childRect(bar).left, mainWindow().childRect(sites).right);
    });
}

TEST_F(TreeBarsJourneyTest, TheLongSiteTreeIsPicturedInKorean) {
    seed(1042, "창고");
    walk([&] {
        command(4118);
        TreeBox& sites = *mainWindow().siteTree();
        EXPECT_EQ(sites.getItemText(sites.getRootItem()), L"창고 01 (10.0.0.1)");
        EXPECT_TRUE(barsShown(sites));
        EXPECT_TRUE(sites.getVerticalBar()->isScrollable());
        picture("TreeBarsSitePanelKorean");
    });
}

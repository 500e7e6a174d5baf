#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ControlTestSupport.h"
#include "uikit/ListBox.h"
#include "uikit/TreeBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// A tree or a list with both theme bars, seen through what the bars' behaviour needs.
struct View {
    std::unique_ptr<CWnd> window;
    std::function<CWnd*()> vertical;
    std::function<CWnd*()> horizontal;
    std::function<CWnd*()> corner;
    std::function<void(const CRect&)> place;
};

// The vertical bar's attributes and the horizontal one's, both 15 pixels thick.
struct Bars {
    LnfAttributes vertical;
    LnfAttributes horizontal;
};

using MakeView = std::function<View(CWnd& parent, const Bars& bars)>;

View makeTree(CWnd& parent, const Bars& bars) {
    auto tree = std::make_unique<TreeBox>();
    TreeBox* box = tree.get();
    box->create(10, 20, 200, 150, &parent, 700, LnfAttributes(), &bars.vertical, &bars.horizontal);
    return {std::move(tree), [box] { return box->getVerticalBar(); }, [box] { return box->getHorizontalBar(); },
            [box] { return box->getCorner(); }, [box](const CRect& rect) { box->moveWindow(rect, false); }};
}

View makeList(CWnd& parent, const Bars& bars) {
    auto list = std::make_unique<ListBox>();
    ListBox* box = list.get();
    box->create(10, 20, 200, 150, &parent, 700, false, LnfAttributes(), nullptr, &bars.vertical, &bars.horizontal);
    return {std::move(list), [box] { return box->getVerticalBar(); }, [box] { return box->getHorizontalBar(); },
            [box] { return box->getCorner(); }, [box](const CRect& rect) { box->moveWindow(rect, false); }};
}

struct Kind {
    const char* name;
    MakeView make;
};

const Kind kKinds[] = {{"tree", makeTree}, {"list", makeList}};

class ViewScrollBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        theme.scrollBarImages(bars.vertical);
        bars.vertical.stateImages[13] = theme.image(15, 15, QColor(0, 255, 255));
        bars.horizontal = bars.vertical;
        bars.horizontal.stateImages[0] = theme.image(40, 15, QColor(40, 40, 40));
    }
    static void expectBars(const View& view, bool visible, const char* kind, const char* when) {
        for (CWnd* companion : {view.vertical(), view.horizontal(), view.corner()}) {
            ASSERT_NE(companion, nullptr);
            EXPECT_EQ(companion->isWindowVisible(), visible) << kind << ": " << when;
        }
    }

    Theme theme;
    Bars bars;
};
} // namespace

// A view hidden before its window is first shown, or shown while its window is still hidden, tells its
// bars all the same.
TEST_F(ViewScrollBarsTest, BarsTakeTheViewsOwnStateBeforeTheWindowIsShown) {
    for (const Kind& kind : kKinds) {
        CWnd window;
        window.create(L"", L"", WS_POPUP, CRect(CPoint(0, 0), CSize(400, 300)), nullptr, 0);
        View view = kind.make(window, bars);
        view.window->showWindow(SW_HIDE);
        window.showWindow(SW_SHOW);
        pump();
        EXPECT_FALSE(view.window->isWindowVisible());
        expectBars(view, false, kind.name, "hidden before the window was shown");

        window.showWindow(SW_HIDE);
        view.window->showWindow(SW_SHOW);
        window.showWindow(SW_SHOW);
        pump();
        EXPECT_TRUE(view.window->isWindowVisible());
        expectBars(view, true, kind.name, "shown while the window was hidden");
        view.window->destroyWindow();
    }
}

// The bars sit in the view's parent: they go and come with a hidden panel and keep the view's own state
// whatever is done to the view meanwhile.
TEST_F(ViewScrollBarsTest, BarsFollowTheViewAndItsPanel) {
    for (const Kind& kind : kKinds) {
        Parent window(500, 400);
        CWnd panel;
        panel.create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), CSize(300, 300)), &window, 50);
        View view = kind.make(panel, bars);
        pump();
        expectBars(view, true, kind.name, "created visible");

        panel.showWindow(SW_HIDE);
        expectBars(view, false, kind.name, "panel hidden");
        view.window->showWindow(SW_HIDE);
        panel.showWindow(SW_SHOW);
        expectBars(view, false, kind.name, "view hidden while the panel was");
        panel.showWindow(SW_HIDE);
        view.window->showWindow(SW_SHOW);
        expectBars(view, false, kind.name, "view shown inside the hidden panel");
        panel.showWindow(SW_SHOW);
        expectBars(view, true, kind.name, "panel shown again");
        view.window->showWindow(SW_HIDE);
        expectBars(view, false, kind.name, "view hidden");
        view.window->showWindow(SW_SHOW);
        expectBars(view, true, kind.name, "view shown");
        view.window->destroyWindow();
    }
}

// Moved or sized by any road, the view keeps its bars beside it.
TEST_F(ViewScrollBarsTest, BarsFollowMovesAndSizes) {
    for (const Kind& kind : kKinds) {
        Parent window(500, 400);
        View view = kind.make(window, bars);
        view.window->CWnd::moveWindow(CRect(CPoint(40, 60), CSize(150, 100)), false);
        pump();
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(190, 60, 205, 161)) << kind.name;
        EXPECT_EQ(window.childRect(*view.horizontal()), CRect(40, 160, 191, 175)) << kind.name;
        EXPECT_EQ(window.childRect(*view.corner()), CRect(190, 160, 205, 175)) << kind.name;

        view.window->CWnd::moveWindow(CRect(CPoint(70, 30), CSize(150, 100)), false);
        pump();
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(220, 30, 235, 131)) << kind.name << ": moved only";
        EXPECT_EQ(window.childRect(*view.corner()), CRect(220, 130, 235, 145)) << kind.name << ": moved only";

        view.place(CRect(CPoint(0, 0), CSize(215, 215)));
        EXPECT_EQ(window.childRect(*view.window), CRect(0, 0, 200, 200)) << kind.name;
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(200, 0, 215, 201)) << kind.name;
        EXPECT_EQ(window.childRect(*view.horizontal()), CRect(0, 200, 201, 215)) << kind.name;
        view.window->destroyWindow();
    }
}

#include <gtest/gtest.h>

#include <QTest>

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
    // Rows of the text; an empty text empties the view.
    std::function<void(int rows, const std::wstring& text)> fill;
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
            [box] { return box->getCorner(); }, [box](const CRect& rect) { box->moveWindow(rect, false); },
            [box](int rows, const std::wstring& text) {
                box->deleteAllItems();
                for (int row = 0; row < rows; ++row) {
                    box->insertItem(text);
                }
            }};
}

View makeList(CWnd& parent, const Bars& bars) {
    auto list = std::make_unique<ListBox>();
    ListBox* box = list.get();
    box->create(10, 20, 200, 150, &parent, 700, false, LnfAttributes(), nullptr, &bars.vertical, &bars.horizontal);
    box->insertColumn(0, L"", LVCFMT_LEFT, 150);
    return {std::move(list), [box] { return box->getVerticalBar(); }, [box] { return box->getHorizontalBar(); },
            [box] { return box->getCorner(); }, [box](const CRect& rect) { box->moveWindow(rect, false); },
            [box](int rows, const std::wstring& text) {
                box->deleteAllItems();
                // The column as wide as the text, as the panels' lists are.
                box->setColumnWidth(0, static_cast<int>(text.size()) * 8);
                for (int row = 0; row < rows; ++row) {
                    box->insertItem(row, text);
                }
            }};
}

// Enough rows and a long enough text to overflow a view of 200 x 150 both ways.
void overflow(const View& view) {
    view.fill(40, std::wstring(60, L'W'));
}

struct Kind {
    const char* name;
    MakeView make;
    // A tree's one column is as wide as the tree: only a list's content goes beyond it sideways.
    bool sideways;
};

const Kind kKinds[] = {{"tree", makeTree, false}, {"list", makeList, true}};

class ViewScrollBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        theme.scrollBarImages(bars.vertical);
        bars.vertical.stateImages[13] = theme.image(15, 15, QColor(0, 255, 255));
        bars.horizontal = bars.vertical;
        bars.horizontal.stateImages[0] = theme.image(40, 15, QColor(40, 40, 40));
    }
    // The bars of an overflowing view, shown or not.
    static void expectBars(const View& view, bool visible, const Kind& kind, const char* when) {
        EXPECT_EQ(view.vertical()->isWindowVisible(), visible) << kind.name << ": " << when;
        EXPECT_EQ(view.horizontal()->isWindowVisible(), visible && kind.sideways) << kind.name << ": " << when;
        EXPECT_EQ(view.corner()->isWindowVisible(), visible && kind.sideways) << kind.name << ": " << when;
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
        overflow(view);
        view.window->showWindow(SW_HIDE);
        window.showWindow(SW_SHOW);
        pump();
        EXPECT_FALSE(view.window->isWindowVisible());
        expectBars(view, false, kind, "hidden before the window was shown");

        window.showWindow(SW_HIDE);
        view.window->showWindow(SW_SHOW);
        window.showWindow(SW_SHOW);
        // The view lays its content out once shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.vertical()->isWindowVisible(); })) << kind.name;
        EXPECT_TRUE(view.window->isWindowVisible());
        expectBars(view, true, kind, "shown while the window was hidden");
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
        overflow(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.vertical()->isWindowVisible(); })) << kind.name;
        expectBars(view, true, kind, "created visible");

        panel.showWindow(SW_HIDE);
        expectBars(view, false, kind, "panel hidden");
        view.window->showWindow(SW_HIDE);
        panel.showWindow(SW_SHOW);
        expectBars(view, false, kind, "view hidden while the panel was");
        panel.showWindow(SW_HIDE);
        view.window->showWindow(SW_SHOW);
        expectBars(view, false, kind, "view shown inside the hidden panel");
        panel.showWindow(SW_SHOW);
        expectBars(view, true, kind, "panel shown again");
        view.window->showWindow(SW_HIDE);
        expectBars(view, false, kind, "view hidden");
        view.window->showWindow(SW_SHOW);
        expectBars(view, true, kind, "view shown");
        view.window->destroyWindow();
    }
}

// Moved or sized by any road, the view keeps its bars beside it.
TEST_F(ViewScrollBarsTest, BarsFollowMovesAndSizes) {
    for (const Kind& kind : kKinds) {
        Parent window(500, 400);
        View view = kind.make(window, bars);
        overflow(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.vertical()->isWindowVisible(); })) << kind.name;
        view.window->CWnd::moveWindow(CRect(CPoint(40, 60), CSize(150, 100)), false);
        pump();
        // With both bars each is one pixel longer and meets the corner.
        const int meet = kind.sideways ? 1 : 0;
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(190, 60, 205, 160 + meet)) << kind.name;
        if (kind.sideways) {
            EXPECT_EQ(window.childRect(*view.horizontal()), CRect(40, 160, 191, 175)) << kind.name;
            EXPECT_EQ(window.childRect(*view.corner()), CRect(190, 160, 205, 175)) << kind.name;
        }

        view.window->CWnd::moveWindow(CRect(CPoint(70, 30), CSize(150, 100)), false);
        pump();
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(220, 30, 235, 130 + meet)) << kind.name << ": moved only";
        EXPECT_EQ(window.childRect(*view.corner()), CRect(220, 130, 235, 145)) << kind.name << ": moved only";

        view.place(CRect(CPoint(0, 0), CSize(215, 215)));
        EXPECT_EQ(window.childRect(*view.window), CRect(0, 0, 200, kind.sideways ? 200 : 215)) << kind.name;
        EXPECT_EQ(window.childRect(*view.vertical()), CRect(200, 0, 215, kind.sideways ? 201 : 215)) << kind.name;
        if (kind.sideways) {
            EXPECT_EQ(window.childRect(*view.horizontal()), CRect(0, 200, 201, 215)) << kind.name;
        }
        view.window->destroyWindow();
    }
}

// A bar shows only while the content overflows its way, and the view takes the room of a hidden one.
TEST_F(ViewScrollBarsTest, BarsShowOnlyWhileTheContentOverflows) {
    struct Step {
        int rows;
        int textLength;
        bool vertical;
        bool horizontal;
        const char* when;
    };
    const Step steps[] = {
        {0, 0, false, false, "empty"},          {2, 3, false, false, "two short rows"},
        {40, 3, true, false, "many short rows"}, {2, 60, false, true, "two long rows"},
        {40, 60, true, true, "many long rows"},  {0, 0, false, false, "emptied again"},
    };
    const CRect area(CPoint(10, 20), CSize(215, 165));
    for (const Kind& kind : kKinds) {
        Parent window(500, 400);
        View view = kind.make(window, bars);
        view.place(area);
        for (const Step& step : steps) {
            view.fill(step.rows, std::wstring(static_cast<size_t>(step.textLength), L'W'));
            const bool horizontal = step.horizontal && kind.sideways;
            const auto settled = [&] {
                return view.vertical()->isWindowVisible() == step.vertical &&
                       view.horizontal()->isWindowVisible() == horizontal;
            };
            EXPECT_TRUE(QTest::qWaitFor(settled)) << kind.name << ": " << step.when;
            EXPECT_EQ(view.corner()->isWindowVisible(), step.vertical && horizontal) << kind.name << ": " << step.when;
            const CSize own = window.childRect(*view.window).size();
            EXPECT_EQ(own, CSize(215 - (step.vertical ? 15 : 0), 165 - (horizontal ? 15 : 0)))
                << kind.name << ": " << step.when;
            render(window, std::string("view_bars_") + kind.name + "_" + std::to_string(&step - steps));
        }
        view.window->destroyWindow();
    }
}

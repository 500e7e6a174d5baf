/*
 * Fills a dialog with controls, renders it to a PNG and checks the picture that is read back from
 * the file. The controls come from a registered template and are given texts, rows, images and
 * positions before the single render. The final checks sample pixels at places worked out from the
 * controls' positions, so moving a control in the template means changing the offsets here as
 * well.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>

#include "ControlsDialog.h"
#include "QtApp.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/WindowPos.h"

using namespace platform::ui;
using namespace controls;
using platform::gfx::rgb;

namespace {
constexpr uint32_t kPageTemplate = 9101;

// Draws the images side by side in one strip and lets the list cut it into squares. With size 16
// and two colours the strip is 32 by 16, and the coloured squares cover x 2 to 13 and 18 to 29.
platform::gfx::ImageList strip(int size, std::initializer_list<QRgb> colours) {
    QImage image(size * static_cast<int>(colours.size()), size, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    int left = 0;
    for (QRgb colour : colours) {
        // A square with a magenta border, which the list makes transparent.
        for (int y = 2; y < size - 2; ++y) {
            for (int x = 2; x < size - 2; ++x) {
                image.setPixel(left + x, y, colour);
            }
        }
        left += size;
    }
    platform::gfx::ImageList list(size, size, static_cast<int>(colours.size()));
    list.addMasked(image, rgb(255, 0, 255));
    return list;
}

// A window that paints itself one colour.
class Swatch : public CWnd {
public:
    explicit Swatch(platform::gfx::COLORREF colour) : _colour(colour) {}
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            // Returns without the base class's handling, so the plain fill is all this window
            // paints.
            beginPaint(*this)->fillSolidRect(getClientRect(), _colour);
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }

private:
    platform::gfx::COLORREF _colour;
};
} // namespace

TEST(RenderTest, DialogWithEveryControlRendersToPng) {
    qtApp();
    addTemplate();
    DialogTemplate page;
    page.rect = CRect(0, 0, 10, 10);
    page.style = WS_CHILD | WS_VISIBLE;
    page.items = {{L"STATIC", L"Page of the first tab", 1, CRect(10, 40, 200, 58), SS_LEFT},
                  {L"BUTTON", L"Enabled", 2, CRect(10, 60, 150, 80), BS_AUTOCHECKBOX}};
    // Has to come before tabPage.create, which finds the template by this id.
    DialogTemplates::add(kPageTemplate, page);

    RecordingDialog dialog;
    ASSERT_TRUE(dialog.create(kTemplate));
    dialog.setDlgItemText(kName, L"Front gate");
    dialog.setDlgItemText(kPassword, L"secret");
    dialog.setDlgItemText(kDigits, L"10101");
    dialog.setDlgItemText(kNotes, L"Line one\r\nLine two");
    // The casts to references throw std::bad_cast when an id belongs to another class of control,
    // so a mismatch with the template ends the test here.
    dynamic_cast<CButton&>(*dialog.getDlgItem(kRemember)).setCheck(BST_CHECKED);
    dynamic_cast<CButton&>(*dialog.getDlgItem(kNight)).setCheck(BST_CHECKED);
    auto& combo = dynamic_cast<CComboBox&>(*dialog.getDlgItem(kChoice));
    combo.addString(L"16 cameras");
    combo.addString(L"32 cameras");
    combo.setCurSel(1);
    auto& list = dynamic_cast<CListBox&>(*dialog.getDlgItem(kList));
    list.addString(L"English");
    // Hangul syllables, written as escapes so that the source stays plain ASCII.
    list.addString(L"\uD55C\uAD6D\uC5B4");
    list.setCurSel(1);

    // The image lists are handed over by address and, as locals of the test, outlive the render.
    const platform::gfx::ImageList small = strip(16, {qRgb(0, 0, 200), qRgb(250, 200, 0)});
    const platform::gfx::ImageList large = strip(32, {qRgb(200, 0, 0), qRgb(0, 160, 0)});
    auto& report = dynamic_cast<CListCtrl&>(*dialog.getDlgItem(kReport));
    report.setImageList(&small, LVSIL_SMALL);
    report.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    report.insertColumn(0, L"Time", LVCFMT_LEFT, 150);
    report.insertColumn(1, L"Event", LVCFMT_LEFT, 120);
    report.insertColumn(2, L"Camera", LVCFMT_RIGHT, 100);
    const wchar_t* events[][3] = {{L"2024-02-28 10:15:02", L"Motion", L"3"},
                                  {L"2024-02-28 10:16:40", L"Sensor", L"1"}};
    for (int row = 0; row < 2; ++row) {
        // The row number also serves as the image index, so the first row gets the blue square and
        // the second the yellow one.
        report.insertItem(row, events[row][0], row);
        report.setItemText(row, 1, events[row][1]);
        report.setItemText(row, 2, events[row][2]);
    }
    report.setItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    auto& icons = dynamic_cast<CListCtrl&>(*dialog.getDlgItem(kIcons));
    icons.setImageList(&large, LVSIL_NORMAL);
    icons.insertItem(0, L"Front", 0);
    icons.insertItem(1, L"Garage", 1);

    auto& tree = dynamic_cast<CTreeCtrl&>(*dialog.getDlgItem(kTree));
    tree.setImageList(&small);
    const HTREEITEM site = tree.insertItem(L"Site A", 0, 1);
    tree.insertItem(L"Camera 1", 0, 1, site);
    tree.insertItem(L"Camera 2", 0, 1, site);
    tree.expand(site, TVE_EXPAND);

    auto& tabs = dynamic_cast<CTabCtrl&>(*dialog.getDlgItem(kTabs));
    tabs.insertItem(0, L"General");
    tabs.insertItem(1, L"Network");
    // A page laid exactly over the tab control and behind it, as tab pages are; a swatch on the page
    // shows through the tab's display area.
    RecordingDialog tabPage(kPageTemplate);
    ASSERT_TRUE(tabPage.create(kPageTemplate, &dialog));
    const CRect tabRect = dialog.childRect(tabs);
    // Passing the tab control as the window to insert after puts the page directly behind it. The
    // page takes the tab control's rectangle, so both share one origin and a position on the page
    // is also a position on the tab control.
    setWindowPos(tabPage, tabs.handle(), tabRect.left, tabRect.top, tabRect.width(), tabRect.height(), 0);
    Swatch swatch(rgb(0, 128, 255));
    // The swatch covers x 250 to 299 and y 40 to 69 of the page, so (275, 55) is its middle. With
    // the tab control at (240, 260), the check below samples the picture at (515, 315).
    ASSERT_TRUE(swatch.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(250, 40, 300, 70), &tabPage, 3));
    // Placing the page must leave the date control first in the siblings' order.
    EXPECT_EQ(zOrderOfSiblings(tabs).front(), dialog.getDlgItem(kDate));

    auto& progress = dynamic_cast<CProgressCtrl&>(*dialog.getDlgItem(kProgress));
    progress.setPos(50);
    SYSTEMTIME day;
    day.wYear = 2024;
    day.wMonth = 2;
    day.wDay = 28;
    dynamic_cast<CDateTimeCtrl&>(*dialog.getDlgItem(kDate)).setTime(day);

    const std::string path = "controls_dialog.png";
    ASSERT_TRUE(renderToPng(dialog, path));
    // Loaded back from disk, so the checks judge the written file and not the live widgets. A file
    // that cannot be read gives a null image, which the size check stops.
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(640, 420));

    // The swatch on the page behind the tab control shows through its display area.
    EXPECT_EQ(image.pixelColor(240 + 275, 260 + 55), QColor(0, 128, 255));
    // The progress bar is filled up to the middle.
    const QColor filled = image.pixelColor(240 + 60, 370);
    // Both samples lie on one row, 60 and 330 pixels right of x 240, on either side of the bar's
    // middle. They are compared with each other because the actual colours depend on the style.
    const QColor empty = image.pixelColor(240 + 330, 370);
    EXPECT_NE(filled, empty);
    // The tree shows the selected... no: the first image of the small list beside "Site A".
    const CRect siteRow = tree.getItemRect(site);
    // The icon's exact place depends on the tree's indentation, so the row is searched along its
    // middle for 60 pixels. Adding 440 and 140 turns tree coordinates into picture coordinates.
    // Blue is image 0, the one given to the item for its unselected state.
    bool foundBlue = false;
    for (int x = siteRow.left; x < siteRow.left + 60 && !foundBlue; ++x) {
        foundBlue = image.pixelColor(440 + x, 140 + siteRow.centerPoint().y) == QColor(0, 0, 200);
    }
    EXPECT_TRUE(foundBlue);
}

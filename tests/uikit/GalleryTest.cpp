// Renders every control of the toolkit in each of its states into one picture, uikit_png/uikit_gallery.png.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTimer>
#include <utility>

#include "ControlTestSupport.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ScrollInfo.h"
#include "uikit/ColorButton.h"
#include "uikit/ColorRadioButton.h"
#include "uikit/DropBox.h"
#include "uikit/ImageBox.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckBox.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/ImageRadioButton.h"
#include "uikit/LevelBar.h"
#include "uikit/ListBox.h"
#include "uikit/PopupMenu.h"
#include "uikit/ScrollBar.h"
#include "uikit/SortableListCtrl.h"
#include "uikit/TextBox.h"
#include "uikit/TreeBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
constexpr uint32_t kDropListTemplate = 7702;

// Rows of labelled pictures, drawn one under the other.
class Gallery {
public:
    void row(const std::string& name) { _rows.push_back({name, {}}); }
    // Needs an earlier call of row, since the tile goes to the last one. A null image fails the
    // test, but the assertion returns from add alone, so the caller carries on without that tile.
    void add(const std::string& label, const QImage& image) {
        ASSERT_FALSE(image.isNull()) << label;
        _rows.back().second.push_back({label, image});
    }
    // Works in two passes with the same arithmetic: the first measures the sheet, the second draws
    // on it. A change to the spacing must go into both, or tiles run off the edge. Four 72 by 24
    // tiles alone would give a width of 130 + 4 * 82 = 458 and a height of 10 + 38 + 10 = 58.
    QImage compose() const {
        constexpr int kNameWidth = 130;
        constexpr int kGap = 10;
        constexpr int kLabel = 14;
        int width = 0;
        int height = kGap;
        for (const auto& [name, tiles] : _rows) {
            int x = kNameWidth;
            int rowHeight = 0;
            for (const auto& [label, image] : tiles) {
                // Narrow controls still get 60 pixels, so that their labels have room: a bar 14
                // wide advances x by 70, not 24.
                x += std::max(image.width(), 60) + kGap;
                rowHeight = std::max(rowHeight, image.height() + kLabel);
            }
            width = std::max(width, x);
            height += rowHeight + kGap;
        }
        QImage gallery(width, height, QImage::Format_RGB32);
        gallery.fill(QColor(235, 235, 235));
        QPainter painter(&gallery);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        int y = kGap;
        for (const auto& [name, tiles] : _rows) {
            int x = kNameWidth;
            int rowHeight = 0;
            // Set again for each row, because the labels of the row before left the pen grey.
            painter.setPen(Qt::black);
            // The name wraps within 122 by 40 pixels. It plays no part in the row height, so a
            // long name beside low tiles can reach into the next row's space.
            painter.drawText(QRect(6, y, kNameWidth - 8, 40), Qt::AlignLeft | Qt::TextWordWrap,
                             QString::fromStdString(name));
            for (const auto& [label, image] : tiles) {
                painter.drawImage(x, y, image);
                painter.setPen(QColor(60, 60, 60));
                painter.drawText(
                    QRect(x, y + image.height() + 1, std::max(image.width(), 60) + kGap - 2, kLabel),
                    Qt::AlignLeft, QString::fromStdString(label));
                x += std::max(image.width(), 60) + kGap;
                rowHeight = std::max(rowHeight, image.height() + kLabel);
            }
            y += rowHeight + kGap;
        }
        return gallery;
    }

private:
    // Both levels keep the order of insertion, which is the order on the sheet.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, QImage>>>> _rows;
};

// Theme pictures: a shaded face with a border, and a glyph where asked.
// Opaque pictures (those copied with blitImage) have no transparent corners.
QImage face(int width, int height, QColor color, const QString& glyph = QString(), bool opaque = false) {
    QImage image(width, height, QImage::Format_ARGB32);
    // The rounded rectangle leaves the corners uncovered. An opaque picture gets the border colour
    // there, the others stay transparent.
    image.fill(opaque ? color.darker(200) : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, color.lighter(140));
    shade.setColorAt(1, color.darker(130));
    painter.setBrush(shade);
    painter.setPen(color.darker(200));
    // The half pixel inset puts the one pixel outline on pixel centres, so antialiasing does not
    // smear the straight edges over two pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 3, 3);
    if (!glyph.isEmpty()) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        // The glyph leaves 6 pixels of height free but never goes below 8: a 16 pixel face gets
        // size 10, a 14 pixel face size 8.
        font.setPixelSize(std::max(8, height - 6));
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, glyph);
    }
    return image;
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override { registerClasses(); }
    // Hands the picture to the theme, which keeps it for the whole test; the attribute sets only
    // hold the pointer returned here.
    const platform::gfx::Bitmap* picture(QImage image) { return theme.image(std::move(image)); }
    // Fills keys 0 to 3 in the order normal, hover, pressed, disabled. The faces differ in colour
    // only, so a wrong state shows at once in the sheet.
    LnfAttributes buttonStates(int width, int height, const QString& glyph = QString()) {
        LnfAttributes attributes;
        const QColor states[4] = {QColor(40, 90, 160), QColor(60, 130, 220), QColor(20, 50, 110),
                                  QColor(120, 120, 120)};
        for (int32_t s = 0; s < 4; ++s) {
            attributes.stateImages[s] = picture(face(width, height, states[s], glyph));
        }
        return attributes;
    }
    // Builds a bar from 14 pixel pictures: the track under key 0, the four states of the first
    // arrow under 1 to 4, those of the second under 5 to 8, and further faces under 9 to 13. For a
    // vertical bar the arrows point up and down, otherwise left and right.
    LnfAttributes scrollBar(bool vertical) {
        LnfAttributes bar;
        bar.stateImages[0] = picture(vertical ? face(14, 40, QColor(45, 45, 45), QString(), true)
                                              : face(40, 14, QColor(45, 45, 45), QString(), true));
        const LnfAttributes first =
            buttonStates(14, 14, vertical ? QStringLiteral("\u25B2") : QStringLiteral("\u25C0"));
        const LnfAttributes second =
            buttonStates(14, 14, vertical ? QStringLiteral("\u25BC") : QStringLiteral("\u25B6"));
        for (int32_t s = 0; s < 4; ++s) {
            // Only pointers are copied. The two temporary sets may go when the function returns,
            // since the theme holds the bitmaps.
            bar.stateImages[1 + s] = first.stateImages.at(s);
            bar.stateImages[5 + s] = second.stateImages.at(s);
        }
        // Each of these five keys has a colour of its own, so the sheet shows which one the bar
        // picked in a given state.
        bar.stateImages[9] = picture(face(14, 14, QColor(140, 140, 140), QString(), true));
        bar.stateImages[10] = picture(face(14, 14, QColor(200, 200, 120), QString(), true));
        bar.stateImages[11] = picture(face(14, 14, QColor(230, 200, 60), QString(), true));
        bar.stateImages[12] = picture(face(14, 14, QColor(80, 80, 80), QString(), true));
        bar.stateImages[13] = picture(face(14, 14, QColor(60, 60, 60)));
        return bar;
    }
    // The control as shown while the mouse is over it, pressed on it, or both.
    QImage hovered(CWnd& control, QPoint at, const std::string& name) {
        mouseMove(control, at);
        QImage image = render(control, name);
        // Two pixels inside the corner, where no control of this test is placed.
        mouseMove(parent, QPoint(parent.getClientRect().right - 2, parent.getClientRect().bottom - 2));
        return image;
    }
    // Leaves the mouse button down on purpose, so the caller can take further pictures of the held
    // control. Every call must be followed by a release before the next control is used.
    QImage pressed(CWnd& control, QPoint at, const std::string& name) {
        mouseMove(control, at);
        mousePress(control, at);
        QImage image = render(control, name);
        return image;
    }
    // Leaves the control before letting go, so that the press ends without counting as a click; a
    // check box, for example, keeps its state. The pump then runs whatever was posted.
    void releaseAway(CWnd& control, QPoint at) {
        mouseMove(parent, QPoint(parent.getClientRect().right - 2, parent.getClientRect().bottom - 2));
        mouseRelease(control, at);
        pump();
    }

    // Declared before the parent and so destroyed after it, which keeps images and fonts alive for
    // as long as windows may paint with them.
    Theme theme;
    Parent parent{900, 700};
    Gallery gallery;
};
} // namespace

// Goes through the controls section by section: name a row, create the control on the shared
// parent, bring it into a state, render it and add the picture. Some render names repeat, so the
// separate PNG of such a name shows the last state only, while the sheet keeps each one. Sections
// share the caption font and some themes, so their order matters.
TEST_F(GalleryTest, EveryControlInEveryState) {
    const platform::gfx::Font* caption = theme.font(L"Segoe UI", 9.0f);

    gallery.row("ImageButton");
    LnfAttributes button = buttonStates(72, 24);
    // Key 4 colours the caption in the normal state and key 5 under the mouse; the font sits under
    // key 8, clear of the images and colours.
    button.colors = {{4, 0xFFFFFFFFu}, {5, 0xFFFFFF80u}, {6, 0xFFC0C0FFu}, {7, 0xFFD0D0D0u}};
    button.fonts[8] = caption;
    ImageButton push;
    push.create(10, 10, &parent, 1, button);
    push.setText(L"Connect");
    gallery.add("normal", render(push, "g_button_normal"));
    gallery.add("hover", hovered(push, QPoint(5, 5), "g_button_hover"));
    gallery.add("pressed", pressed(push, QPoint(5, 5), "g_button_pressed"));
    // Disabled while the press is still held, to show that the disabled face wins. It is enabled
    // again before the release so that the button can take part in it.
    push.enableWindow(false);
    gallery.add("disabled+pressed", render(push, "g_button_disabled"));
    push.enableWindow(true);
    releaseAway(push, QPoint(5, 5));

    gallery.row("ImageCheckButton, ImageRadioButton");
    ImageCheckButton toggle;
    toggle.create(10, 40, &parent, 2, button);
    toggle.setText(L"Audio");
    gallery.add("unchecked", render(toggle, "g_toggle_off"));
    toggle.setChecked(true);
    gallery.add("checked", render(toggle, "g_toggle_on"));
    toggle.enableWindow(false);
    gallery.add("checked, disabled", render(toggle, "g_toggle_disabled"));
    ImageRadioButton radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i].create(100 + i * 80, 40, &parent, static_cast<uint32_t>(10 + i), button);
        // The remainder closes the ring: 0 points to 1, 1 to 2 and 2 back to 0. Checking one
        // member can then reach all the others.
        radios[i].setNext(&radios[(i + 1) % 3]);
        radios[i].setText((L"View " + std::to_wstring(i + 1)).c_str());
    }
    // Must follow the loop, when the ring is complete.
    radios[1].setChecked(true);
    for (int i = 0; i < 3; ++i) {
        gallery.add(i == 1 ? "radio checked" : "radio", render(radios[i], "g_radio"));
    }

    gallery.row("ImageCheckBox");
    LnfAttributes check;
    const QColor boxes[4] = {QColor(70, 70, 70), QColor(100, 100, 140), QColor(40, 40, 90),
                             QColor(150, 150, 150)};
    for (int32_t s = 0; s < 4; ++s) {
        // Keys 0 to 3 are the unchecked states and 4 to 7 the same faces with a tick, so the
        // checked picture of a state is always four keys further on.
        check.stateImages[s] = picture(face(16, 16, boxes[s]));
        check.stateImages[4 + s] = picture(face(16, 16, boxes[s], QStringLiteral("\u2713")));
    }
    check.colors = {
        {8, 0xFF202020u}, {9, 0xFFE0E0E0u}, {10, 0xFFFFFF80u}, {11, 0xFF80C0FFu}, {12, 0xFF808080u}};
    check.fonts[13] = caption;
    for (const bool checked : {false, true}) {
        // Lives for one pass only, so the checked box takes the place and id of the unchecked one
        // after that is gone.
        ImageCheckBox box;
        box.create(10, 70, 120, 20, &parent, 3, check);
        box.setText(checked ? L"Record (on)" : L"Record");
        box.setChecked(checked);
        const std::string prefix = checked ? "checked " : "";
        gallery.add(prefix + "normal", render(box, "g_check"));
        gallery.add(prefix + "hover", hovered(box, QPoint(5, 5), "g_check_hover"));
        gallery.add(prefix + "pressed", pressed(box, QPoint(5, 5), "g_check_pressed"));
        releaseAway(box, QPoint(5, 5));
        box.enableWindow(false);
        gallery.add(prefix + "disabled", render(box, "g_check_disabled"));
    }

    gallery.row("ColorButton, ColorRadioButton");
    LnfAttributes colours;
    // This theme has no images, so the states must come from colours alone and create is given the
    // size.
    colours.colors = {{0, 0xFF303848u}, {1, 0xFF405878u}, {2, 0xFF203050u},  {3, 0xFF505050u},
                      {4, 0xFF8090A0u}, {5, 0xFFC0D0FFu}, {6, 0xFF6080C0u},  {7, 0xFF707070u},
                      {8, 0xFFFFFFFFu}, {9, 0xFFFFFF80u}, {10, 0xFFC0C0FFu}, {11, 0xFF909090u}};
    colours.fonts[12] = caption;
    ColorButton day;
    day.create(10, 100, 60, 22, &parent, 4, colours);
    day.setText(L"15");
    gallery.add("normal", render(day, "g_color"));
    gallery.add("hover", hovered(day, QPoint(5, 5), "g_color_hover"));
    gallery.add("pressed", pressed(day, QPoint(5, 5), "g_color_pressed"));
    releaseAway(day, QPoint(5, 5));
    day.enableWindow(false);
    gallery.add("disabled", render(day, "g_color_disabled"));
    ColorRadioButton dayRadio;
    dayRadio.create(80, 100, 60, 22, &parent, 5, colours);
    dayRadio.setText(L"16");
    dayRadio.setChecked(true);
    gallery.add("radio checked", render(dayRadio, "g_color_radio"));
    ColorButton bare;
    // An empty attribute set: shows what the button paints when it finds neither colour nor font.
    bare.create(150, 100, 60, 22, &parent, 6, LnfAttributes());
    bare.setText(L"none");
    gallery.add("no colours", render(bare, "g_color_bare"));

    gallery.row("ImageBox");
    LnfAttributes themed;
    themed.stateImages[0] = picture(face(24, 24, QColor(0, 150, 150)));
    ImageBox corner;
    // A size of 0 by 0 is passed, yet add rejects a null picture, so the box has to get its size
    // from the 24 by 24 theme image.
    corner.create(10, 130, 0, 0, &parent, 7, themed);
    gallery.add("theme image", render(corner, "g_box_theme"));
    LnfAttributes framed;
    framed.colors = {{1, 0xFF203040u}, {2, 0xFFE0E0E0u}};
    ImageBox held;
    held.create(50, 130, 40, 24, &parent, 8, framed);
    // Rendered before a picture is set, since setImage afterwards replaces what the box shows.
    gallery.add("framed colour", render(held, "g_box_framed"));
    const platform::gfx::Bitmap snapshot(face(40, 24, QColor(180, 90, 20), QStringLiteral("P")));
    held.setImage(&snapshot);
    gallery.add("picture", render(held, "g_box_picture"));

    gallery.row("VerticalLevelBar");
    LnfAttributes level;
    level.colors = {{0, 0xFF101010u}, {1, 0xFF303030u}, {2, 0xFF30D030u}, {3, 0xFF282838u}, {4, 0xFF5050A0u}};
    // Both ends of the range and its middle, each with a fresh bar that is gone before the next
    // takes its place.
    for (const int value : {0, 50, 100}) {
        VerticalLevelBar volume;
        volume.create(10, 160, 14, 100, &parent, 9, 0, 100, 2, 5, level, nullptr);
        volume.setValue(value);
        gallery.add("value " + std::to_string(value), render(volume, "g_level"));
    }
    {
        VerticalLevelBar volume;
        volume.create(10, 160, 14, 100, &parent, 9, 0, 100, 2, 5, level, nullptr);
        // A value away from both ends, so that the filled and the empty part are both visible in
        // the disabled colours.
        volume.setValue(70);
        volume.enableWindow(false);
        gallery.add("disabled 70", render(volume, "g_level_disabled"));
    }

    gallery.row("ScrollBar");
    // Lets the parent act on the bars' requests, as a scrolling window would.
    parent.followScrolls = true;
    SCROLLINFO info;
    // A range up to 99 with a page of 20 makes 99 - 20 + 1 = 80 the last position, so 30 puts the
    // thumb well clear of both arrows. The state is set before the bars exist, because the thumb
    // rectangle is read right after creation.
    info.nMax = 99;
    info.nPage = 20;
    info.nPos = 30;
    setScrollInfo(parent, SB_VERT, info);
    setScrollInfo(parent, SB_HORZ, info);
    VerticalScrollBar vertical;
    vertical.createBar(10, 280, 120, &parent, 4096, scrollBar(true));
    const CRect thumb = vertical.getThumbRect();
    const QPoint onThumb(7, thumb.centerPoint().y);
    gallery.add("normal", render(vertical, "g_vbar"));
    gallery.add("thumb hover", hovered(vertical, onThumb, "g_vbar_hover"));
    gallery.add("thumb dragged", pressed(vertical, onThumb, "g_vbar_drag"));
    // Released on the spot instead of through releaseAway: moving off with the button down would
    // be a drag.
    mouseRelease(vertical, onThumb);
    mouseMove(parent, QPoint(890, 690));
    vertical.enableWindow(false);
    gallery.add("disabled", render(vertical, "g_vbar_disabled"));
    vertical.enableWindow(true);
    // The range now fits into one page of 20, so there is nothing to scroll. Only the vertical
    // state changes, and the horizontal bar below still finds the range up to 99.
    info.nMax = 5;
    setScrollInfo(parent, SB_VERT, info);
    // The state changed behind the bar's back, so it has to be told to work out its thumb again.
    vertical.updateThumb(true);
    gallery.add("nothing to scroll", render(vertical, "g_vbar_still"));
    HorizontalScrollBar horizontal;
    horizontal.createBar(40, 280, 160, &parent, 4097, scrollBar(false));
    gallery.add("horizontal", render(horizontal, "g_hbar"));

    gallery.row("PopupMenu");
    LnfAttributes menuTheme;
    menuTheme.colors = {{0, 0xFF2A2A2Au}, {1, 0xFF2D5FA0u}, {2, 0xFF3A3A3Au},
                        {3, 0xFF444444u}, {4, 0xFF6A9AE0u}, {5, 0xFF4A4A4Au},
                        {6, 0xFFE0E0E0u}, {7, 0xFFFFFFFFu}, {8, 0xFF808080u}};
    menuTheme.fonts[9] = caption;
    menuTheme.fonts[10] = theme.font(L"Segoe UI", 9.0f);
    PopupMenu menu(menuTheme);
    for (const wchar_t* text : {L"Connect", L"Disconnect", L"", L"Properties", L"Remove"}) {
        menu.appendItem(text, 1);
    }
    // Items are looked up by position here, as all five carry the same id: 2 is the empty text, 0
    // "Connect" and 4 "Remove".
    menu.findItem(2, true)->flags = PopupMenuItem::kSeparator;
    menu.findItem(0, true)->flags = PopupMenuItem::kEmphasis | PopupMenuItem::kNotChoosable;
    menu.findItem(4, true)->flags = PopupMenuItem::kDisabled;
    // trackPopup does not return until the menu closes, so the picture is taken by a callback
    // queued beforehand that runs inside the menu's own loop. It must end with the click outside,
    // or the test would hang. Capturing by reference works because the callback runs while this
    // function is still waiting.
    QTimer::singleShot(0, [&] {
        const CRect third = menu.findItem(3, true)->rect();
        mouseMove(menu, QPoint(third.centerPoint().x, third.centerPoint().y));
        gallery.add("highlighted, emphasis, separator, disabled", render(menu, "g_menu"));
        mouseClick(menu, QPoint(-10, -10));
    });
    menu.trackPopup(300, 200, 0x11, false);
    menu.removeAllItems();
    // Enough entries to make the menu scroll; the same menu object is used again after its items
    // are removed.
    for (int i = 0; i < 14; ++i) {
        menu.appendItem((L"Camera " + std::to_wstring(i + 1)).c_str(), i);
    }
    QTimer::singleShot(0, [&] {
        gallery.add("scrolling, at the top", render(menu, "g_menu_top"));
        mouseMove(menu, QPoint(menu.getDownBand().centerPoint().x, menu.getDownBand().centerPoint().y));
        // Sends the timer messages by hand, so the scrolling does not depend on the clock. The
        // mouse has to rest on the lower band first, as that gives the direction.
        for (int tick = 0; tick < 6; ++tick) {
            sendMessage(menu.handle(), WM_TIMER, PopupMenu::kScrollTimer, 0);
        }
        gallery.add("scrolled to the end", render(menu, "g_menu_end"));
        mouseClick(menu, QPoint(-10, -10));
    });
    menu.trackPopup(300, 200, 0x11, true);

    gallery.row("TreeBox");
    LnfAttributes treeTheme;
    treeTheme.colors = {{0, 0xFF181C24u}, {1, 0xFFFFFFFFu}, {2, 0xFFB0C4DEu},
                        {3, 0xFF2D5FA0u}, {4, 0xFFFFFFFFu}, {5, 0xFF50607Au}};
    treeTheme.fonts[8] = caption;
    QImage strip(64, 16, QImage::Format_RGB32);
    // Magenta is the mask colour given to addMasked below. It shows through the transparent
    // corners of the faces, which therefore become transparent in the icons.
    strip.fill(QColor(255, 0, 255));
    {
        QPainter painter(&strip);
        painter.drawImage(0, 0, face(16, 16, QColor(200, 160, 40)));
        painter.drawImage(16, 0, face(16, 16, QColor(240, 200, 80), QStringLiteral("o")));
        painter.drawImage(32, 0, face(16, 16, QColor(60, 160, 60)));
        painter.drawImage(48, 0, face(16, 16, QColor(60, 60, 200)));
    }
    platform::gfx::ImageList icons(16, 16, 4);
    icons.addMasked(strip, platform::gfx::rgb(255, 0, 255));
    const LnfAttributes treeBarV = scrollBar(true);
    const LnfAttributes treeBarH = scrollBar(false);
    TreeBox tree;
    tree.create(10, 420, 200, 120, &parent, 20, treeTheme, &treeBarV, &treeBarH);
    tree.setImageList(&icons);
    // Eight sites and the four cameras of the open one make twelve rows; with icons 16 high that
    // is at least 192 pixels in a tree of 120, so the vertical bar must appear.
    for (int site = 0; site < 8; ++site) {
        const HTREEITEM item = tree.insertItem(L"Site " + std::to_wstring(site + 1), 0, 0);
        for (int camera = 0; camera < 4; ++camera) {
            tree.insertItem(L"Camera " + std::to_wstring(camera + 1), 2, 2, item);
        }
        // Done after the cameras are in, because an item without children has nothing to open. The
        // site then changes from icon 0 to icon 1.
        if (site == 0) {
            tree.expand(item, TVE_EXPAND);
            tree.setItemImage(item, 1, 1);
            tree.selectItem(tree.getChildItem(item));
        }
    }
    pump();
    // Renders the parent and cuts out the tree's rectangle, so that everything shown there is in
    // the picture, bars included. The numbers must match those given to create.
    gallery.add("bars, open site, selected camera", render(parent, "g_parent_tree").copy(10, 420, 200, 120));

    gallery.row("ListBox, SortableListCtrl");
    LnfAttributes listTheme;
    listTheme.colors = {{0, 0xFF181C24u}, {1, 0xFFE0E0E0u}, {2, 0xFF2D5FA0u},
                        {3, 0xFFFFFFFFu}, {4, 0xFF30384Au}, {5, 0xFF50607Au}};
    listTheme.fonts[6] = caption;
    LnfAttributes headerTheme;
    headerTheme.stateImages[0] = picture(face(4, 22, QColor(70, 80, 100), QString(), true));
    headerTheme.stateImages[1] = picture(face(4, 22, QColor(70, 80, 100), QString(), true));
    headerTheme.stateImages[2] = picture(face(20, 22, QColor(50, 58, 74), QString(), true));
    headerTheme.stateImages[3] = picture(face(2, 22, QColor(110, 120, 140), QString(), true));
    headerTheme.colors[5] = 0xFFFFFFFFu;
    headerTheme.fonts[4] = caption;
    for (const bool enabled : {true, false}) {
        ListBox list;
        list.create(10, 560, 260, 110, &parent, 21, false, listTheme, &headerTheme, &treeBarV, nullptr);
        // The columns take 90 + 150 = 240 of the 260 pixels, which leaves room for the 14 pixel
        // bar.
        list.insertColumn(0, L"Time", LVCFMT_LEFT, 90);
        list.insertColumn(1, L"Text", LVCFMT_LEFT, 150);
        for (int row = 0; row < 12; ++row) {
            // The remainder keeps the seconds at two digits, so rows 10 and 11 repeat the times of
            // rows 0 and 1.
            list.insertItem(row, L"12:00:0" + std::to_wstring(row % 10));
            list.setItemText(row, 1, L"POS " + std::to_wstring(row * 7));
        }
        // The second argument is the mask of the bits to change, so both states have to be named
        // twice.
        list.setItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.enableWindow(enabled);
        pump();
        gallery.add(enabled ? "header, selected row, bar" : "disabled",
                    render(parent, "g_parent_list").copy(10, 560, 260, 110));
    }
    SortableListCtrl sortable;
    ASSERT_TRUE(sortable.create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(300, 560, 520, 660),
                                &parent, 22));
    sortable.insertColumn(0, L"Name", LVCFMT_LEFT, 100);
    sortable.insertColumn(1, L"Model", LVCFMT_LEFT, 100);
    // Mixed case shows how the names are compared: ignoring case, ascending order is Atrium, dock,
    // gate, Lobby, while plain character codes would give Atrium, Lobby, dock, gate.
    const wchar_t* names[] = {L"gate", L"Lobby", L"dock", L"Atrium"};
    for (int row = 0; row < 4; ++row) {
        sortable.insertItem(row, names[row]);
        sortable.setItemText(row, 1, row % 2 ? L"NVR" : L"dvr");
    }
    sortable.sortByColumn(0, true);
    gallery.add("ascending", render(sortable, "g_sort_up"));
    sortable.sortByColumn(0, false);
    gallery.add("descending", render(sortable, "g_sort_down"));

    gallery.row("TextBox, DropBox");
    LnfAttributes textTheme;
    textTheme.colors = {{0, 0xFF101418u}, {1, 0xFFFFFFFFu}};
    textTheme.fonts[3] = caption;
    TextBox text;
    text.create(10, 680 - 30, 150, 24, &parent, 23, textTheme);
    text.setWindowText(L"Front door");
    gallery.add("text", render(text, "g_text"));
    DialogTemplate dropTemplate;
    dropTemplate.rect = CRect(0, 0, 100, 100);
    dropTemplate.style = WS_POPUP;
    DialogTemplates::add(kDropListTemplate, dropTemplate);
    LnfAttributes dropTheme;
    dropTheme.colors = {{0, 0xFF101418u}, {1, 0xFFFFFFFFu}, {2, 0xFF50607Au}};
    const LnfAttributes dropButton = buttonStates(20, 22, QStringLiteral("\u25BC"));
    for (int32_t s = 0; s < 4; ++s) {
        // The drop box has its colours under keys 0 to 2, so the button states move up to 3 to 6.
        dropTheme.stateImages[3 + s] = dropButton.stateImages.at(s);
    }
    dropTheme.fonts[7] = caption;
    DropBox drop;
    // Placed at 300 rather than at the bottom like the text box, because the list only shows rows
    // that fit above the lower edge of the window.
    drop.create(200, 300, 160, &parent, 24, kDropListTemplate, dropTheme, listTheme, treeBarV);
    for (int row = 0; row < 6; ++row) {
        drop.addItem(row, L"Channel " + std::to_wstring(row + 1), static_cast<uintptr_t>(row));
    }
    drop.select(2);
    gallery.add("closed", render(drop, "g_drop"));
    drop.openList();
    pump();
    // The open list is a popup window of its own and does not appear in a picture of the box, so
    // it is rendered separately.
    gallery.add("drop list", render(*drop.getDropList(), "g_drop_list"));
    drop.getDropList()->showWindow(SW_HIDE);

    const QImage picture = gallery.compose();
    // QImage::save creates no folders: the path is relative to the working directory, and the call
    // returns false if uikit_png is not there.
    ASSERT_TRUE(picture.save(QStringLiteral("uikit_png/uikit_gallery.png")));
}

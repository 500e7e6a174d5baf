/*
 * Draws the background, information box and texts that the right panel's pages have in common, and
 * supplies their tooltip control and menu look. Colours come from the current theme by number and
 * fonts from the font factory, so a page needs to pass only its drawing context and its texts. A
 * page paints the background first, since that fills the whole client area, and the information
 * lines over it.
 */
#include "zezoz2/panels/SidePanelLook.h"

#include <QPainter>
#include <QPen>

#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ToolTipCtrl.h"
#include "uikit/DialogSupport.h"

namespace zezoz2::SidePanelLook {
namespace {
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}
} // namespace

void paintBackground(CDC& dc, const CRect& client) {
    dc.fillRect(client, theme().getColor(240));
    drawOutline(dc, 0, 0, client.width() - 1, client.height() - 1, theme().getColor(241));
    const CRect box(CPoint(kBoxX, kBoxY), CSize(kBoxWidth, kBoxHeight));
    dc.fillRect(box, theme().getColor(242));
    drawOutline(dc, kBoxX, kBoxY, kBoxWidth, kBoxHeight, theme().getColor(243));
    // The painter belongs to the drawing context, so its state is saved and restored to keep the
    // dotted pen and the render hint out of later drawing.
    QPainter& painter = dc.painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(platform::gfx::argbToQColor(theme().getColor(245)));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // The box ends at y 102 (15 + 87), so the line runs 13 pixels below it.
    painter.drawLine(kBoxX - 1, 115, kBoxX + kBoxWidth + 2, 115);
    painter.restore();
}

void paintText(CDC& dc, const std::wstring& text, const CRect& rect) {
    drawControlText(dc, text, rect, theme().getColor(244), FontFactory::getInstance()->getFont(0), 0, 1);
}

void paintInfoLines(CDC& dc, const std::array<const char*, 4>& keys, const std::array<std::wstring, 4>& values) {
    for (size_t line = 0; line < keys.size(); ++line) {
        // The lines start at y 20, 40, 60 and 80; the last ends at 100, just inside the box's
        // bottom at 102.
        const int32_t y = 20 + 20 * static_cast<int32_t>(line);
        paintText(dc, languageText(keys[line]) + L" : " + values[line],
                  CRect(CPoint(kBoxX + 5, y), CSize(kBoxWidth - 10, 20)));
    }
}

std::unique_ptr<platform::ui::CToolTipCtrl> makeTooltips(CWnd& owner) {
    auto tips = std::make_unique<platform::ui::CToolTipCtrl>();
    tips->create(&owner);
    return tips;
}

LnfAttributes menuAttributes() {
    LnfAttributes attributes;
    // Keys 0 to 8 take theme colours 115 to 123; the fonts follow under keys 9 and 10.
    for (int32_t key = 0; key < 9; ++key) {
        attributes.colors[key] = theme().getColor(115 + key);
    }
    attributes.fonts[9] = FontFactory::getInstance()->getFont(0);
    attributes.fonts[10] = FontFactory::getInstance()->getFont(1);
    return attributes;
}

} // namespace zezoz2::SidePanelLook

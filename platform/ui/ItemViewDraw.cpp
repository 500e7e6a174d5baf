/*
 * Gives the Qt item views behind list and tree windows custom colours and extra painting. Item
 * colours come from a callback that a delegate asks for each item it paints; the view's general
 * colours go into its palette. An event filter on the viewport lets the view draw itself and then
 * calls a second callback to paint on top. Functions given a window whose widget is not an item
 * view change nothing, and getItemsArea then answers the client area.
 */
#include "platform/ui/ItemViewDraw.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform::ui {
namespace {
// Counts the ancestors: a top-level item has depth 0 and its child depth 1.
int32_t depthOf(QModelIndex index) {
    int32_t depth = 0;
    for (index = index.parent(); index.isValid(); index = index.parent()) {
        ++depth;
    }
    return depth;
}

// Paints each item in the colours of the custom draw: the background behind the text (the whole cell of a
// list's row), the text in its colour, no selection look of the style's own.
class ColorDelegate : public QStyledItemDelegate {
public:
    ColorDelegate(QObject* parent, std::function<ItemColors(const ItemDrawState&)> colors)
        : QStyledItemDelegate(parent), _colors(std::move(colors)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        ItemDrawState state;
        state.row = index.row();
        state.column = index.column();
        state.level = depthOf(index);
        // Selection and focus are taken from the untouched option, because the flags are cleared
        // from the copy below before the style draws it.
        state.selected = (option.state & QStyle::State_Selected) != 0;
        state.focused = (option.state & QStyle::State_HasFocus) != 0;
        const ItemColors colors = _colors(state);
        const QColor text = gfx::toQColor(colors.text);
        const QColor background = gfx::toQColor(colors.background);
        // With these flags left in, the style would draw its own highlight over the callback's
        // background. The focus flag stays, so the style can still mark the focused item.
        item.state &= ~QStyle::State_Selected;
        item.state &= ~QStyle::State_MouseOver;
        item.palette.setColor(QPalette::Text, text);
        item.palette.setColor(QPalette::WindowText, text);
        item.palette.setColor(QPalette::HighlightedText, text);
        // A background brush supplied by the model would be painted by drawControl over the fill
        // below.
        item.backgroundBrush = Qt::NoBrush;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Only a view that selects whole rows and is not a tree gets its full cell filled.
        const bool fullRow = qobject_cast<const QAbstractItemView*>(widget) &&
                             static_cast<const QAbstractItemView*>(widget)->selectionBehavior() ==
                                 QAbstractItemView::SelectRows &&
                             !widget->inherits("QTreeView");
        QRect fill = option.rect;
        if (!fullRow) {
            // A tree marks only the item's label: the text and a small margin around it.
            fill = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            // Leaves room for the margin on both sides of the text: a text 60 wide with a margin
            // of 3 fills 66, or less if the style's text area is narrower.
            fill.setWidth(std::min(fill.width(), item.fontMetrics.horizontalAdvance(item.text) + 2 * margin));
        }
        // The fill must come before drawControl, or it would cover the text and icon.
        painter->fillRect(fill, background);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

private:
    std::function<ItemColors(const ItemDrawState&)> _colors;
};

// Lets the view paint its items area, then paints over it.
class AfterPaintFilter : public QObject {
public:
    // The view is the parent, so the filter is deleted along with it.
    AfterPaintFilter(QAbstractItemView* view, std::function<void(gfx::CDC&)> paint)
        : QObject(view), _view(view), _paint(std::move(paint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The paint event sent below passes through this filter again; `_inside` lets that second
        // pass go on to the view instead of recursing without end.
        if (event->type() != QEvent::Paint || _inside || watched != _view->viewport()) {
            return false;
        }
        _inside = true;
        QCoreApplication::sendEvent(watched, event);
        _inside = false;
        gfx::CDC dc(_view->viewport());
        const QPoint offset = _view->viewport()->pos();
        // Shifts the origin so that the callback paints in the view's coordinates. With the
        // viewport at (1, 20), below a header for instance, the origin is (-1, -20) and the point
        // (1, 20) lands on the viewport's top left corner.
        dc.setViewportOrg(gfx::CPoint(-offset.x(), -offset.y()));
        _paint(dc);
        // The view has already painted through the nested event; passing this one on would paint
        // it again over the callback's work.
        return true;
    }

private:
    QAbstractItemView* _view;
    std::function<void(gfx::CDC&)> _paint;
    bool _inside = false;
};

QAbstractItemView* viewOf(const CWnd& window) {
    return qobject_cast<QAbstractItemView*>(window.widget());
}
} // namespace

void setItemColors(CWnd& view, std::function<ItemColors(const ItemDrawState&)> colors) {
    if (QAbstractItemView* items = viewOf(view)) {
        // A view does not take ownership of its delegate, so the view is made its parent to have
        // it deleted in time.
        items->setItemDelegate(new ColorDelegate(items, std::move(colors)));
    }
}

void setViewColors(CWnd& view, gfx::COLORREF background, gfx::COLORREF text) {
    QAbstractItemView* items = viewOf(view);
    if (!items) {
        return;
    }
    QPalette palette = items->palette();
    // The groups are set alike so that an unfocused or disabled view keeps its colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, gfx::toQColor(background));
        palette.setColor(group, QPalette::Window, gfx::toQColor(background));
        palette.setColor(group, QPalette::Text, gfx::toQColor(text));
        // Selected items show only the colours their custom draw gives them.
        palette.setColor(group, QPalette::Highlight, gfx::toQColor(background));
        palette.setColor(group, QPalette::HighlightedText, gfx::toQColor(text));
    }
    items->setPalette(palette);
    items->viewport()->update();
}

void setViewToolTipColors(CWnd& view, gfx::COLORREF background, gfx::COLORREF text) {
    QAbstractItemView* items = viewOf(view);
    if (!items) {
        return;
    }
    QPalette palette = items->palette();
    palette.setColor(QPalette::ToolTipBase, gfx::toQColor(background));
    palette.setColor(QPalette::ToolTipText, gfx::toQColor(text));
    items->setPalette(palette);
}

void setAfterPaint(CWnd& view, std::function<void(gfx::CDC&)> paint) {
    if (QAbstractItemView* items = viewOf(view)) {
        // Filters add up, and Qt runs the latest first. With two installed, the later one wraps
        // the earlier, so its painting ends up on top.
        items->viewport()->installEventFilter(new AfterPaintFilter(items, std::move(paint)));
    }
}

void removeViewFrame(CWnd& view) {
    if (QAbstractItemView* items = viewOf(view)) {
        items->setFrameShape(QFrame::NoFrame);
    }
}

gfx::CRect getItemsArea(const CWnd& view) {
    const QAbstractItemView* items = viewOf(view);
    if (!items) {
        return view.getClientRect();
    }
    // Relative to the view and without headers or scroll bars, in the same coordinates that the
    // callback of setAfterPaint uses.
    const QRect area = items->viewport()->geometry();
    return gfx::CRect(gfx::CPoint(area.x(), area.y()), gfx::CSize(area.width(), area.height()));
}

} // namespace platform::ui

/*
 * Builds the label behind a static control and reports its clicks. makeWidget turns the style bits
 * into alignment, wrapping and frame once, at creation. StaticWidget passes mouse events through
 * notify to the parent, then on to QLabel.
 */
#include "platform/ui/Static.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QMouseEvent>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
class StaticWidget : public WndWidget<QLabel> {
public:
    explicit StaticWidget(CWnd& owner) : WndWidget<QLabel>(owner) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the label and released outside is no click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            notify(STN_CLICKED);
        }
        QLabel::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            notify(STN_DBLCLK);
        }
        QLabel::mouseDoubleClickEvent(event);
    }

private:
    void notify(uint16_t code) {
        // The style is read at each click, so SS_NOTIFY can change while the control lives.
        if (CWnd* window = owner(); window && (window->getStyle() & SS_NOTIFY)) {
            window->notifyParentCommand(code);
        }
    }
};
} // namespace

QWidget* CStatic::makeWidget(CWnd& owner) {
    auto* label = new StaticWidget(owner);
    const uint32_t style = owner.getStyle();
    const uint32_t kind = style & SS_TYPEMASK;
    Qt::Alignment alignment = kind == SS_CENTER  ? Qt::AlignHCenter
                              : kind == SS_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    alignment |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(alignment);
    // Only the three lowest types, left, centre and right, wrap.
    label->setWordWrap(kind <= SS_RIGHT && !(style & SS_CENTERIMAGE));
    // Left to itself, QLabel would render text that looks like HTML as rich text.
    label->setTextFormat(Qt::PlainText);
    if (kind == SS_GRAYFRAME) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        QPalette palette = label->palette();
        // A plain frame is drawn in the WindowText colour.
        palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
        label->setPalette(palette);
    }
    return label;
}

bool CStatic::create(const std::wstring& text, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, text, style, rect, parent, id);
}

} // namespace platform::ui

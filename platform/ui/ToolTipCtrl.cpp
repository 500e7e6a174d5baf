/*
 * Keeps a text for each tool window and shows it in one of two ways. At first apply hands the text
 * to Qt as the widget's tool tip; the first call that sets colours, margins or delay switches for
 * good to the own look, where a Watcher filters the tools' events and one shared label shows the
 * text. _tools keeps the wanted texts also while the tips are inactive. apply looks into _tools,
 * so the map has to be changed before apply is called.
 */
#include "platform/ui/ToolTipCtrl.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

// Follows the pointer over the tools for the tips of the own look.
class CToolTipCtrl::Watcher : public QObject {
public:
    explicit Watcher(CToolTipCtrl& tips) : _tips(tips) {
        _rest.setSingleShot(true);
        QObject::connect(&_rest, &QTimer::timeout, [this] {
            if (_over) {
                _tips.showTip(_over->handle());
            }
        });
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        CWnd* tool = widget ? CWnd::fromWidget(widget) : nullptr;
        if (!tool) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            // A move over the tool whose tip is open must not place the label anew.
            if (_tips._shownFor == tool->handle()) {
                break;
            }
            _over = tool;
            if (_tips._delay <= 0) {
                _tips.showTip(tool->handle());
            } else if (!_rest.isActive()) {
                // Further moves do not restart a running rest: with a delay of 500, entering at 0
                // and moving at 300 still shows the tip at 500.
                _rest.start(_tips._delay);
            }
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
            // Stopping the timer gives the next tool its full delay; a rest left running would
            // show that tool's tip early.
            _rest.stop();
            _over = nullptr;
            _tips.hideTip();
            break;
        case QEvent::ToolTip:
            // Qt's own tip event is swallowed, so no second tip opens beside the label.
            return true;
        default:
            break;
        }
        return false;
    }

private:
    CToolTipCtrl& _tips;
    QTimer _rest;
    CWnd* _over = nullptr;
};

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
    // The map is emptied before apply runs, so that apply takes the filter off a tool and does not
    // install it again. The clear is needed because a moved-from map need not be empty.
    const std::map<HWND, std::wstring> tools = std::move(_tools);
    _tools.clear();
    for (const auto& tool : tools) {
        apply(tool.first, std::wstring());
    }
}

void CToolTipCtrl::setTipColors(uint32_t background, uint32_t text) {
    _background = background;
    _text = text;
    drawOwnTips();
}

void CToolTipCtrl::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    _margins[0] = left;
    _margins[1] = top;
    _margins[2] = right;
    _margins[3] = bottom;
    drawOwnTips();
}

void CToolTipCtrl::setInitialDelay(int32_t milliseconds) {
    _delay = milliseconds;
    drawOwnTips();
}

QLabel* CToolTipCtrl::shownTip() const {
    return _tip && _tip->isVisible() ? _tip.get() : nullptr;
}

void CToolTipCtrl::drawOwnTips() {
    if (_ownTips) {
        return;
    }
    // Flag and watcher are set before the loop: apply chooses its way by the one and installs the
    // other.
    _ownTips = true;
    _watcher = std::make_unique<Watcher>(*this);
    for (const auto& tool : _tools) {
        apply(tool.first, tool.second);
    }
}

void CToolTipCtrl::showTip(HWND tool) {
    const auto found = _tools.find(tool);
    // An inactive control, an unknown window or an empty text closes the tip that is open.
    if (!_active || found == _tools.end() || found->second.empty()) {
        hideTip();
        return;
    }
    if (!_tip) {
        _tip = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        _tip->setAutoFillBackground(true);
    }
    QPalette colours = _tip->palette();
    colours.setColor(QPalette::Window, QColor::fromRgba(_background));
    colours.setColor(QPalette::WindowText, QColor::fromRgba(_text));
    _tip->setPalette(colours);
    _tip->setContentsMargins(_margins[0], _margins[1], _margins[2], _margins[3]);
    _tip->setText(QString::fromStdWString(found->second));
    // The size follows from text and margins, so it is taken after both are set. The label then
    // goes 20 below the pointer, where it does not cover the spot pointed at.
    _tip->adjustSize();
    _tip->move(QCursor::pos() + QPoint(0, 20));
    _tip->show();
    _shownFor = tool;
}

void CToolTipCtrl::hideTip() {
    if (_tip) {
        _tip->hide();
    }
    // With no tool noted, the next move over the same tool can show its tip again.
    _shownFor = 0;
}

bool CToolTipCtrl::create(CWnd* owner) {
    if (!owner || !owner->widget()) {
        return false;
    }
    _owner = owner->handle();
    return true;
}

bool CToolTipCtrl::addTool(CWnd* tool, const std::wstring& text) {
    if (!_owner || !tool || !tool->widget()) {
        return false;
    }
    // Adding a window again replaces its text. An inactive control stores the text but hands apply
    // an empty one; activate brings the stored text back.
    _tools[tool->handle()] = text;
    apply(tool->handle(), _active ? text : std::wstring());
    return true;
}

void CToolTipCtrl::updateTipText(const std::wstring& text, CWnd* tool) {
    if (tool && _tools.count(tool->handle())) {
        _tools[tool->handle()] = text;
        apply(tool->handle(), _active ? text : std::wstring());
    }
}

void CToolTipCtrl::delTool(CWnd* tool) {
    // Erasing comes first, so apply drops the event filter instead of renewing it.
    if (tool && _tools.erase(tool->handle())) {
        apply(tool->handle(), std::wstring());
        if (_shownFor == tool->handle()) {
            hideTip();
        }
    }
}

void CToolTipCtrl::activate(bool active) {
    _active = active;
    if (!active) {
        hideTip();
    }
    for (const auto& tool : _tools) {
        apply(tool.first, active ? tool.second : std::wstring());
    }
}

std::wstring CToolTipCtrl::getText(CWnd* tool) const {
    const auto found = tool ? _tools.find(tool->handle()) : _tools.end();
    return found == _tools.end() ? std::wstring() : found->second;
}

void CToolTipCtrl::apply(HWND tool, const std::wstring& text) const {
    // A tool whose window is gone is skipped.
    CWnd* window = CWnd::fromHandle(tool);
    if (!window || !window->widget()) {
        return;
    }
    if (!_ownTips) {
        window->widget()->setToolTip(QString::fromStdWString(text));
        return;
    }
    // The own tips follow the pointer; the tool keeps no tip of the toolkit's.
    window->widget()->setToolTip(QString());
    window->widget()->removeEventFilter(_watcher.get());
    // The filter was taken off above in either case; a window no longer in _tools stays without
    // it.
    if (_tools.count(tool)) {
        window->widget()->installEventFilter(_watcher.get());
    }
    // An open tip takes the new text at once, without waiting for the next move.
    if (_shownFor == tool && _tip) {
        _tip->setText(QString::fromStdWString(text));
        _tip->adjustSize();
    }
}

} // namespace platform::ui

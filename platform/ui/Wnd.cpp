/*
 * Gives Qt widgets the behaviour of Windows windows. A class name is looked up in a shared, locked
 * table whose factory makes the widget; attach ties it to its CWnd through a handle property, by
 * which fromWidget finds the way back. Qt events enter at dispatchEvent, become window messages
 * and pass through dispatch to windowProc; a handler that reaches defWindowProc thereby asks for
 * Qt's own handling. destroyWindow takes the children down before the widget, and most other
 * methods do nothing once the widget is gone.
 */
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/ui/Edit.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
// Class names ignore case: "Button" and "BUTTON" share one key. The table is keyed by lowered
// names, so each store and lookup must go through here.
std::wstring lowered(const std::wstring& name) {
    std::wstring out = name;
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return out;
}

struct ClassTable {
    std::mutex mutex;
    std::map<std::wstring, WindowClasses::Factory> classes;

    ClassTable() {
        classes[L""] = [](CWnd& owner) -> QWidget* { return new WndWidget<QWidget>(owner); };
        classes[L"scrollbar"] = [](CWnd& owner) -> QWidget* { return new WndWidget<QScrollBar>(owner); };
        // The standard controls: "BUTTON", "STATIC", "EDIT", the common controls and the dialog class.
        for (const StandardClass& standard : standardClasses()) {
            classes[lowered(standard.name)] = standard.makeWidget;
        }
    }
};

// Built on first use, so that a class can be registered during static initialisation, whatever the
// order of the source files.
ClassTable& classTable() {
    static ClassTable table;
    return table;
}

// On a release, Qt's buttons() no longer holds the released button, so its flag is missing from
// that message's keys.
WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// A double click of the middle button is told as a plain press. Other buttons give 0, which
// dispatchEvent takes as no message.
uint32_t buttonMessage(QEvent::Type type, Qt::MouseButton button) {
    const bool down = type == QEvent::MouseButtonPress;
    const bool dbl = type == QEvent::MouseButtonDblClick;
    switch (button) {
    case Qt::LeftButton: return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
    }
}

// Fractions are cut off toward zero: 12.9 becomes 12.
LPARAM pointOf(const QPointF& p) { return makePointLParam(static_cast<int>(p.x()), static_cast<int>(p.y())); }
} // namespace

namespace {
const char* const kHandleProperty = "dvrWindowHandle";

} // namespace

// Climbs from the widget to the nearest ancestor that carries a handle, so that an inner part of a
// compound control resolves to the control's CWnd. A null widget gives null.
CWnd* CWnd::fromWidget(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant handle = widget->property(kHandleProperty);
        if (handle.isValid()) {
            return CWnd::fromHandle(static_cast<HWND>(handle.toULongLong()));
        }
    }
    return nullptr;
}

bool WindowClasses::registerClass(const std::wstring& name, const std::wstring& cloneOf) {
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    // A name already known counts as success and keeps its factory, even when cloneOf names
    // another class.
    if (table.classes.count(lowered(name))) {
        return true;
    }
    const auto base = table.classes.find(lowered(cloneOf));
    if (base == table.classes.end()) {
        return false;
    }
    // The clone gets a copy of the factory: replacing the base class later does not change it.
    table.classes[lowered(name)] = base->second;
    return true;
}

bool WindowClasses::isRegistered(const std::wstring& name) {
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    return table.classes.count(lowered(name)) != 0;
}

// Unlike registerClass, this replaces a class that already has the name.
void WindowClasses::addSystemClass(const std::wstring& name, Factory factory) {
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.classes[lowered(name)] = std::move(factory);
}

QWidget* WindowClasses::make(const std::wstring& name, CWnd& owner) {
    Factory factory;
    {
        ClassTable& table = classTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        const auto found = table.classes.find(lowered(name));
        if (found == table.classes.end()) {
            return nullptr;
        }
        // The factory is copied and called after the lock is released: a factory that itself makes
        // a window or registers a class would otherwise lock the same mutex twice.
        factory = found->second;
    }
    return factory(owner);
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // During this destructor windowProc is CWnd's own, so a derived class's override no longer
    // sees WM_DESTROY. A class that handles that message has to destroy its window before its own
    // destructor ends.
    destroyWindow();
    // Children may outlive this object (members declared after it, say): they forget their parent.
    for (CWnd* child : _children) {
        child->_parent = nullptr;
    }
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Fails when this object already has a window, when the parent has none or when the class is
// unknown.
bool CWnd::create(const std::wstring& className, const std::wstring& text, uint32_t style, const CRect& rect,
                  CWnd* parent, uint32_t id) {
    if (_widget || (parent && !parent->_widget)) {
        return false;
    }
    _style = style;
    QWidget* widget = WindowClasses::make(className, *this);
    if (!widget) {
        return false;
    }
    attach(widget, style, rect, parent, id);
    // The text is set after attach, so a WM_CREATE handler does not see it yet, and a handler's
    // own text is replaced by this one.
    setWindowText(text);
    return true;
}

// Takes ownership of the widget in every case: on failure it is deleted here, so the caller must
// not use it again.
bool CWnd::createOver(QWidget* widget, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    if (_widget || !widget || (parent && !parent->_widget)) {
        delete widget;
        return false;
    }
    attach(widget, style, rect, parent, id);
    return true;
}

void CWnd::attach(QWidget* widget, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    // The widget and its handle property are set before anything else, because message handlers
    // use the one and fromWidget needs the other.
    _widget = widget;
    _style = style;
    widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(handle()));
    _parent = parent;
    _id = id;
    if (parent && (style & WS_CHILD)) {
        widget->setParent(parent->_widget);
        parent->_children.push_back(this);
    } else if (parent) {
        // An owned pop-up: a top-level window that stays above its owner.
        widget->setParent(parent->_widget, Qt::Tool | Qt::FramelessWindowHint);
        parent->_children.push_back(this);
    } else if (style & WS_POPUP) {
        widget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    widget->setEnabled(!(style & WS_DISABLED));
    // The handler runs when parent, id and geometry are in place, but before the window is shown,
    // so controls it creates appear together with the window.
    windowProc(WM_CREATE, 0, 0);
    if (style & WS_VISIBLE) {
        widget->show();
    }
}

// May be called again: without a widget it returns at once. The CWnd stays in its parent's list of
// children until it is destructed.
void CWnd::destroyWindow() {
    if (!_widget) {
        return;
    }
    windowProc(WM_DESTROY, 0, 0);
    // A child's end may delete its siblings (a list deletes its scroll bars): only those still here go.
    for (CWnd* child : std::vector<CWnd*>(_children)) {
        if (std::find(_children.begin(), _children.end(), child) != _children.end()) {
            child->destroyWindow();
        }
    }
    QWidget* widget = _widget;
    // Cleared before the delete, so that whatever the widget's end sets off finds a window that is
    // already gone.
    _widget = nullptr;
    delete widget;
}

CWnd* CWnd::getDlgItem(uint32_t id) const {
    for (CWnd* child : _children) {
        // A child whose window was destroyed is still listed, so its widget is tested as well as
        // its id.
        if (child->_id == id && child->_widget) {
            return child;
        }
    }
    return nullptr;
}

// The cast gives null for a handle whose Window is not a CWnd.
CWnd* CWnd::fromHandle(HWND handle) { return dynamic_cast<CWnd*>(Window::fromHandle(handle)); }

LRESULT CWnd::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(message, wParam, lParam);
}

// Only records that the default was asked for; Qt's handling runs after the handler has returned.
// The message must be the one being dispatched: a handler for WM_KEYDOWN that passes WM_COMMAND
// here asks for nothing.
LRESULT CWnd::defWindowProc(uint32_t message, WPARAM, LPARAM) {
    if (_dispatchDepth > 0 && message == _dispatchMessage) {
        _defaultRequested = true;
    }
    return 0;
}

// Sends a message through windowProc and returns true when Qt's own handling should not follow.
// The handler may destroy the window but must not delete this object, whose members are used
// afterwards.
bool CWnd::dispatch(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Dispatches nest: a WM_LBUTTONDOWN handler that moves its window can bring in WM_MOVE before
    // it returns. The outer message and its request are kept here and put back, so that the inner
    // one cannot change the outer result.
    const uint32_t outerMessage = _dispatchMessage;
    const bool outerRequest = _defaultRequested;
    ++_dispatchDepth;
    _dispatchMessage = message;
    _defaultRequested = false;
    windowProc(message, wParam, lParam);
    --_dispatchDepth;
    _dispatchMessage = outerMessage;
    const bool requested = _defaultRequested;
    _defaultRequested = outerRequest;
    // A window destroyed by its own handler has no default handling left.
    return !requested || !_widget;
}

// Turns a Qt event into messages. True means that the event is dealt with, false that Qt's own
// handling should follow.
bool CWnd::dispatchEvent(QEvent* event) {
    auto handled = [this](uint32_t message, WPARAM wParam, LPARAM lParam) { return dispatch(message, wParam, lParam); };
    switch (event->type()) {
    case QEvent::Paint:
        return handled(WM_PAINT, 0, 0);
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return handled(WM_MOUSEMOVE, mouseKeys(mouse->buttons(), mouse->modifiers()), pointOf(mouse->position()));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const uint32_t message = buttonMessage(event->type(), mouse->button());
        if (!message) {
            return false;
        }
        return handled(message, mouseKeys(mouse->buttons(), mouse->modifiers()), pointOf(mouse->position()));
    }
    case QEvent::Leave:
        if (!_trackingLeave) {
            return false;
        }
        // Each trackMouseLeave call is good for one WM_MOUSELEAVE. The flag is cleared before the
        // handler runs, so that the handler can ask again.
        _trackingLeave = false;
        return handled(WM_MOUSELEAVE, 0, 0);
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        const WPARAM keys = mouseKeys(wheel->buttons(), wheel->modifiers());
        // The delta travels as 16 unsigned bits: a step of -120 is passed as 65416, and the
        // receiver must read it back as signed. The position is in screen coordinates, unlike that
        // of the other mouse messages.
        return handled(WM_MOUSEWHEEL, makeWParam(static_cast<uint16_t>(keys), static_cast<uint16_t>(delta)),
                       pointOf(wheel->globalPosition()));
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Stays true for a key that yields neither message, so Qt does not handle such a key.
        bool done = true;
        if (const uint32_t vk = virtualKeyFromQt(key->key())) {
            done = handled(WM_KEYDOWN, vk, key->isAutoRepeat() ? 0x40000001 : 1);
        }
        const QString text = key->text();
        // The WM_KEYDOWN handler may have destroyed the window, so the widget is tested again.
        // Control characters, such as Backspace's 0x08, are told as WM_KEYDOWN only.
        if (_widget && !text.isEmpty() && text.at(0).unicode() >= 0x20) {
            // Qt's handling is skipped only when neither message asked for it: a default request
            // for WM_KEYDOWN still counts after WM_CHAR was handled.
            done = handled(WM_CHAR, text.at(0).unicode(), 1) && done;
        }
        return done;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const uint32_t vk = virtualKeyFromQt(key->key());
        return vk ? handled(WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001)) : false;
    }
    case QEvent::FocusIn:
        return handled(WM_SETFOCUS, 0, 0);
    case QEvent::FocusOut:
        return handled(WM_KILLFOCUS, 0, 0);
    case QEvent::EnabledChange:
        return handled(WM_ENABLE, _widget->isEnabled() ? 1 : 0, 0);
    // Size, position and visibility are told to the window; Qt's own handling always follows.
    case QEvent::Resize:
        dispatch(WM_SIZE, 0, makePointLParam(_widget->width(), _widget->height()));
        return false;
    case QEvent::Move:
        dispatch(WM_MOVE, 0, makePointLParam(_widget->x(), _widget->y()));
        return false;
    // A window is told when its own visibility is set, as by ShowWindow: Qt's Show and Hide come only once
    // the window is on screen and also follow its parent, so they would miss a child hidden before its
    // top-level window was first shown, or shown inside a hidden parent.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        dispatch(WM_SHOWWINDOW, event->type() == QEvent::ShowToParent ? 1 : 0, 0);
        return false;
    case QEvent::Close:
        if (handled(WM_CLOSE, 0, 0)) {
            // A handled WM_CLOSE leaves the window open, and the handler decides whether to
            // destroy it. Only a handler that asks for the default lets Qt close it.
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CWnd::showWindow(int command) {
    if (_widget) {
        _widget->setVisible(command != SW_HIDE);
    }
}

bool CWnd::isWindowVisible() const { return _widget && _widget->isVisible(); }

void CWnd::enableWindow(bool enable) {
    if (_widget) {
        _widget->setEnabled(enable);
    }
}

bool CWnd::isWindowEnabled() const { return _widget && _widget->isEnabled(); }

// Puts the text where the kind of widget shows it. The window title is set as well, and it is what
// getWindowText reads back for a widget of no kind listed here.
void CWnd::setWindowText(const std::wstring& text) {
    if (!_widget) {
        return;
    }
    const QString value = QString::fromStdWString(text);
    if (auto* button = qobject_cast<QAbstractButton*>(_widget)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(_widget)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(_widget)) {
        setLineText(*edit, value);
    } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(_widget)) {
        // Windows separates lines with CR LF; setting the text of a multi-line edit is not told as a change.
        const QSignalBlocker blocker(multiLine);
        multiLine->setPlainText(QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    } else if (auto* combo = qobject_cast<QComboBox*>(_widget); combo && combo->isEditable()) {
        combo->setEditText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(_widget)) {
        group->setTitle(value);
    }
    _widget->setWindowTitle(value);
}

std::wstring CWnd::getWindowText() const {
    if (!_widget) {
        return std::wstring();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(_widget)) {
        return button->text().toStdWString();
    }
    if (auto* label = qobject_cast<QLabel*>(_widget)) {
        return label->text().toStdWString();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(_widget)) {
        return edit->text().toStdWString();
    }
    if (auto* multiLine = qobject_cast<QPlainTextEdit*>(_widget)) {
        // The reverse of what setWindowText does: "a\nb" in the widget is returned with CR LF,
        // four characters instead of three.
        return multiLine->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdWString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(_widget)) {
        return combo->currentText().toStdWString();
    }
    if (auto* group = qobject_cast<QGroupBox*>(_widget)) {
        return group->title().toStdWString();
    }
    return _widget->windowTitle().toStdWString();
}

// The position is in the parent's client coordinates for a child and in screen coordinates for a
// top-level window.
void CWnd::moveWindow(const CRect& rect, bool repaint) {
    if (!_widget) {
        return;
    }
    _widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    syncNativeGeometry(*_widget);
    if (repaint) {
        _widget->update();
    }
}

CRect CWnd::getClientRect() const {
    return _widget ? CRect(0, 0, _widget->width(), _widget->height()) : CRect();
}

CRect CWnd::getWindowRect() const {
    if (!_widget) {
        return CRect();
    }
    const QPoint origin = screenOrigin(*_widget);
    return CRect(CPoint(origin.x(), origin.y()), CSize(_widget->width(), _widget->height()));
}

CPoint CWnd::clientToScreen(CPoint point) const {
    const QPoint p = _widget ? screenOrigin(*_widget) + QPoint(point.x, point.y) : QPoint(point.x, point.y);
    return {p.x(), p.y()};
}

CPoint CWnd::screenToClient(CPoint point) const {
    const QPoint p = _widget ? QPoint(point.x, point.y) - screenOrigin(*_widget) : QPoint(point.x, point.y);
    return {p.x(), p.y()};
}

CRect CWnd::childRect(const CWnd& child) const {
    if (!_widget || !child._widget) {
        return CRect();
    }
    // mapTo needs this window's widget to be an ancestor of the child's, though not its direct
    // parent.
    const QPoint origin = child._widget->mapTo(_widget, QPoint(0, 0));
    return CRect(CPoint(origin.x(), origin.y()), CSize(child._widget->width(), child._widget->height()));
}

void CWnd::centerWindow(const CWnd* alternateOwner) {
    if (!_widget) {
        return;
    }
    const CWnd* owner = alternateOwner ? alternateOwner : _parent;
    QRect area;
    // An owner not yet shown has no place of its own: the dialog goes to the middle of the screen.
    if (owner && owner->_widget && owner->_widget->isVisible()) {
        area = QRect(screenOrigin(*owner->_widget), owner->_widget->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // QRect's centre rounds down: an area 1920 wide from 0 has its centre at 959, so a window 400
    // wide goes to 759.
    QPoint topLeft(area.center().x() - _widget->width() / 2, area.center().y() - _widget->height() / 2);
    // move() takes a child's position relative to its parent, so the screen position is converted.
    if (_widget->parentWidget() && !_widget->isWindow()) {
        topLeft -= screenOrigin(*_widget->parentWidget());
    }
    _widget->move(topLeft);
}

void CWnd::bringWindowToTop() {
    if (_widget) {
        _widget->raise();
    }
}

void CWnd::setTopMost(bool topMost) {
    if (_widget && _widget->isWindow()) {
        // Changing a window flag makes Qt hide the window, so one that was visible is shown again.
        const bool visible = _widget->isVisible();
        _widget->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        if (visible) {
            _widget->show();
        }
    }
}

void CWnd::setWindowOpacity(uint8_t alpha) {
    if (_widget) {
        _widget->setWindowOpacity(alpha / 255.0);
    }
}

// Only schedules a paint: several calls before the event loop runs become one. updateWindow
// instead paints before it returns, whether or not anything was invalidated.
void CWnd::invalidate(bool) {
    if (_widget) {
        _widget->update();
    }
}

void CWnd::updateWindow() {
    if (_widget) {
        _widget->repaint();
    }
}

void CWnd::redrawWindow() { updateWindow(); }

void CWnd::setRedraw(bool redraw) {
    if (_widget) {
        // Qt repaints the widget by itself when updates are enabled again.
        _widget->setUpdatesEnabled(redraw);
    }
}

void CWnd::setCapture() {
    if (_widget) {
        _widget->grabMouse();
    }
}

void CWnd::releaseCapture() {
    // Releases whichever widget of the program holds the mouse, not only this window's.
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
}


CWnd* CWnd::getCapture() { return fromWidget(QWidget::mouseGrabber()); }

void CWnd::setFocus() {
    if (_widget) {
        _widget->setFocus(Qt::OtherFocusReason);
    }
}

CWnd* CWnd::getFocus() { return fromWidget(QApplication::focusWidget()); }

void CWnd::trackMouseLeave() { _trackingLeave = true; }

// The id fills 16 bits of wParam, so a larger one is cut: 0x10005 arrives as 5. The parent can
// tell the sender by the handle in lParam.
void CWnd::notifyParentCommand(uint16_t code, bool send) {
    if (!_parent) {
        return;
    }
    const WPARAM wParam = makeWParam(static_cast<uint16_t>(_id), code);
    if (send) {
        sendMessage(_parent->handle(), WM_COMMAND, wParam, static_cast<LPARAM>(handle()));
    } else {
        postMessage(_parent->handle(), WM_COMMAND, wParam, static_cast<LPARAM>(handle()));
    }
}

LRESULT CWnd::notifyParent(int32_t code) {
    if (!_parent) {
        return 0;
    }
    // The header lives on this stack frame, so the message is sent and never posted; the parent
    // must not keep the pointer after its handler returns.
    NMHDR header{handle(), _id, code};
    return sendMessage(_parent->handle(), WM_NOTIFY, _id, reinterpret_cast<LPARAM>(&header));
}

// Qt lets a widget be painted only during its paint event, so this belongs in a WM_PAINT handler.
// Null without a widget.
std::unique_ptr<gfx::CDC> beginPaint(CWnd& window) {
    return window.widget() ? std::make_unique<gfx::CDC>(window.widget()) : nullptr;
}

bool renderToPng(CWnd& window, const std::string& path) {
    if (!window.widget()) {
        return false;
    }
    // grab() renders the widget with its children into a pixmap, so the window need not be on
    // screen. A file that cannot be written gives false.
    return window.widget()->grab().save(QString::fromStdString(path), "PNG");
}

} // namespace platform::ui

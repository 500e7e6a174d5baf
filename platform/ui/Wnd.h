#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

class QWidget;
class QEvent;

namespace platform::ui {

using gfx::CPoint;
using gfx::CRect;
using gfx::CSize;

// A window of the user interface over a Qt widget. Qt's input, paint, focus, size and enable events reach
// windowProc as the Windows messages of the same meaning; what windowProc passes to defWindowProc gets
// the widget's own default handling. Child windows carry an identifier and report to their parent with
// WM_COMMAND and WM_NOTIFY.
class CWnd : public Window {
public:
    CWnd();
    ~CWnd() override;

    // Creates the window from a registered window class (case-insensitive name). False, leaving the object
    // without a window, when the class is not registered or the parent has no window.
    bool create(const std::wstring& className, const std::wstring& text, uint32_t style, const CRect& rect,
                CWnd* parent, uint32_t id);
    // Creates the window over a widget made by the caller (the standard control wrappers do this).
    bool createOver(QWidget* widget, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);
    void destroyWindow();

    QWidget* widget() const { return _widget; }
    HWND getSafeHwnd() const { return _widget ? handle() : 0; }
    // The style the window was created with (known to the class's factory while it makes the widget).
    uint32_t getStyle() const { return _style; }
    uint32_t getDlgCtrlID() const { return _id; }
    CWnd* getParent() const { return _parent; }
    CWnd* getDlgItem(uint32_t id) const;
    static CWnd* fromHandle(HWND handle);
    // The window of a widget, or of the nearest widget above it that has one.
    static CWnd* fromWidget(QWidget* widget);

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Default handling: the widget's own handling of the Qt event that produced the message.
    LRESULT defWindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);

    void showWindow(int command);
    bool isWindowVisible() const;
    void enableWindow(bool enable);
    bool isWindowEnabled() const;
    void setWindowText(const std::wstring& text);
    std::wstring getWindowText() const;

    void moveWindow(const CRect& rect, bool repaint = true);
    CRect getClientRect() const;
    // In screen coordinates.
    CRect getWindowRect() const;
    CPoint clientToScreen(CPoint point) const;
    CPoint screenToClient(CPoint point) const;
    // Of a child, in this window's client coordinates.
    CRect childRect(const CWnd& child) const;
    void centerWindow(const CWnd* alternateOwner = nullptr);
    void bringWindowToTop();
    void setTopMost(bool topMost);
    // 0 transparent to 255 opaque.
    void setWindowOpacity(uint8_t alpha);

    void invalidate(bool erase = true);
    void updateWindow();
    // Paints now, whatever is pending.
    void redrawWindow();
    void setRedraw(bool redraw);

    void setCapture();
    static void releaseCapture();
    static CWnd* getCapture();
    void setFocus();
    static CWnd* getFocus();
    // Asks for one WM_MOUSELEAVE when the mouse leaves the window.
    void trackMouseLeave();

    // Tells the parent: a click as WM_COMMAND (posted), a change as WM_NOTIFY with the code (sent).
    void notifyParentCommand(uint16_t code = BN_CLICKED, bool send = false);
    LRESULT notifyParent(int32_t code);

protected:
private:
    template <class Base>
    friend class WndWidget;
    // The widget's events come here first; answers true when the event became a message that windowProc
    // handled without asking for the default.
    bool dispatchEvent(QEvent* event);
    // Answers true unless the handler asked for default handling.
    bool dispatch(uint32_t message, WPARAM wParam, LPARAM lParam);
    void widgetGone() { _widget = nullptr; }

    void attach(QWidget* widget, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    QWidget* _widget = nullptr;
    CWnd* _parent = nullptr;
    uint32_t _id = 0;
    uint32_t _style = 0;
    bool _trackingLeave = false;
    uint32_t _dispatchDepth = 0;
    uint32_t _dispatchMessage = 0;
    bool _defaultRequested = false;
    std::vector<CWnd*> _children;
};

// Window classes by name (case-insensitive). The system classes "BUTTON", "STATIC", "EDIT", "SCROLLBAR" and
// the framework's default class "" exist from the start; registerClass clones one of them under a new name.
class WindowClasses {
public:
    using Factory = std::function<QWidget*(CWnd& owner)>;
    static bool registerClass(const std::wstring& name, const std::wstring& cloneOf);
    static bool isRegistered(const std::wstring& name);
    // A system class of the layer (a standard control's widget).
    static void addSystemClass(const std::wstring& name, Factory factory);
    static QWidget* make(const std::wstring& name, CWnd& owner);
};

// The paint context of WM_PAINT: drawing on the window during its paint message.
std::unique_ptr<gfx::CDC> beginPaint(CWnd& window);

// Renders the window with its children into a PNG file; false when it has no window or the file fails.
bool renderToPng(CWnd& window, const std::string& path);

} // namespace platform::ui

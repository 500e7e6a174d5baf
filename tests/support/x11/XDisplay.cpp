/*
 * Drives an X server as one of its clients: it finds windows, sends input through XTest and reads
 * pixels off the screen. topLevelWindows lists the root's children, looks inside window manager
 * frames and, on the way, selects events on what it finds. waitFor sleeps on those events: it
 * lists, checks the condition, waits for an event and starts again until the deadline. Pointer and
 * key input ends with XSync, so the server has processed it on return. The methods use the display
 * unchecked, so connected() must be true before they are called.
 */
#include "support/x11/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <thread>

namespace {
// Prefers the UTF-8 title and falls back to WM_NAME when that is missing, empty or of another
// type. A window that has neither, or is gone, gives an empty text.
std::string titleOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 reads up to 4096 bytes of title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    // Checked apart from the result, since Xlib can hand back a buffer for an empty value too.
    if (data) {
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Windows of the programs may go at any time between a look and a request about them: such errors are no fault.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// IsViewable needs the ancestors mapped as well, so a mapped client inside a hidden frame does not
// count as shown.
bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Asks for zero bytes of WM_STATE: the server still reports the property's type, which stays None
// when the window lacks the property or is gone.
bool hasState(Display* display, Window window) {
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, state, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) {
        XFree(data);
    }
    return type != None;
}

// The window a manager's frame holds: the descendant that carries WM_STATE; none without one.
Window clientIn(Display* display, Window frame) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count)) {
        return found;
    }
    // Depth first: a child's whole subtree is searched before its next sibling, and the first hit
    // ends the loop.
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = hasState(display, children[i]) ? children[i] : clientIn(display, children[i]);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// A shown window's area on the screen.
std::optional<QRect> clientArea(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes hold a position relative to the parent, which may be a frame, so the window's
    // own origin is translated to the root. A client at (4, 24) in a borderless frame at (100, 50)
    // gives (104, 74).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// The programs' top-level windows, bottom to top: the root's children, or under a reparenting window
// manager the client window inside each frame. Each is watched for changes of its title and state.
std::vector<Window> topLevelWindows(Display* display) {
    std::vector<Window> windows;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return windows;
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Done at every call because windows made since the last one are not watched yet; for a
        // known window it sets the same mask again. SubstructureNotifyMask also reports a client
        // put into a frame later.
        XSelectInput(display, children[i],
                     PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask | FocusChangeMask);
        Window window = hasState(display, children[i]) ? children[i] : clientIn(display, children[i]);
        if (window && window != children[i]) {
            XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask | FocusChangeMask);
        }
        // With no WM_STATE in the subtree, as for a menu that bypasses the window manager, the
        // root's child itself is the program's window.
        windows.push_back(window ? window : children[i]);
    }
    if (children) {
        XFree(children);
    }
    return windows;
}
} // namespace

XDisplay::XDisplay(const std::string& name) {
    // The handler holds for the whole process. Xlib's default one ends the program at an error
    // such as BadWindow, which a window closing between two requests is enough to cause.
    XSetErrorHandler(ignoreError);
    _display = XOpenDisplay(name.c_str());
    if (!_display) {
        return;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // No input can be given without XTest, so the display then counts as not connected.
    if (!XTestQueryExtension(_display, &event, &error, &major, &minor)) {
        XCloseDisplay(_display);
        _display = nullptr;
        return;
    }
    // Top-level windows made, shown and renamed wake the waits.
    XSelectInput(_display, DefaultRootWindow(_display), SubstructureNotifyMask);
    // Makes the server process the selection now, so a window made right after the constructor is
    // already reported.
    XSync(_display, False);
}

XDisplay::~XDisplay() {
    if (_display) {
        XCloseDisplay(_display);
    }
}

std::vector<std::string> XDisplay::windowTitles() {
    std::vector<std::string> titles;
    for (const Window window : topLevelWindows(_display)) {
        if (viewable(_display, window)) {
            titles.push_back(titleOf(_display, window));
        }
    }
    return titles;
}

// Goes bottom to top like windowTitles, but each call lists the windows afresh, so the two results
// match by index only while no window comes, goes or changes its order.
std::vector<QRect> XDisplay::windowRects() {
    std::vector<QRect> rects;
    for (const Window window : topLevelWindows(_display)) {
        if (const auto rect = clientArea(_display, window)) {
            rects.push_back(*rect);
        }
    }
    return rects;
}

std::optional<QRect> XDisplay::findWindow(const std::string& title, const std::function<bool(const QRect&)>& fits) {
    const std::vector<Window> windows = topLevelWindows(_display);
    // The list runs bottom to top, so going backwards finds the topmost match first. A match that
    // is hidden or that fits() turns down does not end the search.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (titleOf(_display, *window).find(title) != std::string::npos) {
            if (const auto rect = clientArea(_display, *window); rect && (!fits || fits(*rect))) {
                return rect;
            }
        }
    }
    return std::nullopt;
}

// Walks the root's children itself because it needs both windows of a pair: the client for the
// title and the frame for the area.
std::optional<QRect> XDisplay::findFrame(const std::string& title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(_display, DefaultRootWindow(_display), &root, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<QRect> found;
    // i stays one above the index: being unsigned, it could not go below 0 to end the loop.
    for (unsigned int i = count; i > 0 && !found; --i) {
        const Window frame = children[i - 1];
        const Window client = hasState(_display, frame) ? frame : clientIn(_display, frame);
        XWindowAttributes attributes;
        if (client && viewable(_display, client) && titleOf(_display, client).find(title) != std::string::npos &&
            XGetWindowAttributes(_display, frame, &attributes)) {
            // The position is that of the border's outer corner, while width and height leave the
            // border out. A width of 200 with a border of 2 makes 204.
            const int border = attributes.border_width;
            found = QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

std::vector<std::string> XDisplay::allowedActions(const std::string& title) {
    std::vector<std::string> actions;
    const std::vector<Window> windows = topLevelWindows(_display);
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (titleOf(_display, *window).find(title) == std::string::npos || !viewable(_display, *window)) {
            continue;
        }
        const Atom allowed = XInternAtom(_display, "_NET_WM_ALLOWED_ACTIONS", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(_display, *window, allowed, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            // Xlib returns 32-bit properties as an array of long, whatever the size of long, which
            // is why the data can be read as Atom values.
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                if (char* name = XGetAtomName(_display, atoms[i])) {
                    actions.emplace_back(name);
                    XFree(name);
                }
            }
        }
        if (data) {
            XFree(data);
        }
        // Ends at the topmost shown match even if it has no such property; the list is then empty.
        break;
    }
    return actions;
}

std::optional<QRect> XDisplay::keyboardWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(_display, &focus, &revert);
    const Window rootWindow = DefaultRootWindow(_display);
    if (focus == None) {
        return std::nullopt;
    }
    // With PointerRoot the keyboard follows the pointer, and focus on the root is treated alike.
    // No child under the pointer means bare desktop, so no window gets the keys.
    if (focus == PointerRoot || focus == rootWindow) {
        // The top-level window under the pointer.
        Window root = 0;
        Window child = None;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(_display, rootWindow, &root, &child, &x, &y, &windowX, &windowY, &mask) || child == None) {
            return std::nullopt;
        }
        focus = child;
    }
    // Up to the child of the root that holds the focused window, then to the program's window in it (the
    // client inside a window manager's frame).
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(_display, focus, &root, &parent, &children, &count)) {
            return std::nullopt;
        }
        if (children) {
            XFree(children);
        }
        // focus now names the root's child. A parent of 0 belongs to a root window, which has
        // nothing above it.
        if (parent == rootWindow || parent == 0) {
            break;
        }
        focus = parent;
    }
    const Window client = hasState(_display, focus) ? focus : clientIn(_display, focus);
    return clientArea(_display, client ? client : focus);
}

std::optional<QRect> XDisplay::waitForKeyboardAway(const QRect& from, std::chrono::milliseconds timeout) {
    std::optional<QRect> found;
    waitFor([&] {
        found = keyboardWindow();
        return found && *found != from;
    }, timeout);
    // found comes from the condition's last check. Windows are told apart by rectangle alone, so a
    // box that covers exactly the same area counts as the old window.
    return found && *found != from ? found : std::nullopt;
}

bool XDisplay::nextEvent(std::chrono::steady_clock::time_point deadline) {
    // XPending sends buffered requests and reads what has arrived. Events already in Xlib's queue
    // no longer show on the socket, so poll alone would sleep past them.
    while (!XPending(_display)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // A wake-up by a signal or by data that holds no event does no harm: the loop asks
        // XPending again with the time that is left.
        pollfd entry{ConnectionNumber(_display), POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(left.count()));
    }
    // The event's content is dropped; its arrival is just the sign to look again.
    XEvent event;
    XNextEvent(_display, &event);
    return true;
}

bool XDisplay::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Windows made since the last look are watched from now on.
        windowTitles();
        // Checked after the windows are watched, so a change that comes after the check leaves an
        // event and ends the next wait.
        if (condition()) {
            return true;
        }
        if (!nextEvent(deadline)) {
            // One last look, for a change that came without an event.
            return condition();
        }
    }
}

// Returns a fresh look instead of the wait's result, so a window that closed in between gives
// nothing.
std::optional<QRect> XDisplay::waitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    waitFor([&] { return findWindow(title).has_value(); }, timeout);
    return findWindow(title);
}

std::optional<QRect> XDisplay::waitForWindowAt(const std::string& title, QPoint topLeft,
                                               std::chrono::milliseconds timeout) {
    const auto at = [topLeft](const QRect& rect) { return rect.topLeft() == topLeft; };
    waitFor([&] { return findWindow(title, at).has_value(); }, timeout);
    return findWindow(title, at);
}

// A window that has not appeared yet counts as gone too, so wait for it to show first.
bool XDisplay::waitForWindowGone(const std::string& title, std::chrono::milliseconds timeout) {
    return waitFor([&] { return !findWindow(title); }, timeout);
}

// XSync returns once the server has processed the requests. The program may still have the
// resulting events ahead of it, so its reaction needs a wait of its own.
void XDisplay::flush() { XSync(_display, False); }

void XDisplay::move(QPoint point) {
    XTestFakeMotionEvent(_display, DefaultScreen(_display), point.x(), point.y(), CurrentTime);
    flush();
}

void XDisplay::press(int button) {
    XTestFakeButtonEvent(_display, static_cast<unsigned int>(button), True, CurrentTime);
    flush();
}

void XDisplay::release(int button) {
    XTestFakeButtonEvent(_display, static_cast<unsigned int>(button), False, CurrentTime);
    flush();
}

void XDisplay::click(QPoint point, int button) {
    // The move comes first because XTest buttons act wherever the pointer is.
    move(point);
    press(button);
    release(button);
}

void XDisplay::drag(QPoint from, QPoint to, int steps) {
    move(from);
    press(1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so the last step lands exactly on the target: over 100
        // pixels in 8 steps, step 2 is at 25 and step 8 at 100.
        move(from + (to - from) * i / steps);
    }
    release(1);
}

void XDisplay::sendKey(unsigned int keycode, bool shifted) {
    const KeyCode shift = XKeysymToKeycode(_display, XK_Shift_L);
    if (shifted) {
        XTestFakeKeyEvent(_display, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(_display, keycode, False, CurrentTime);
    if (shifted) {
        XTestFakeKeyEvent(_display, shift, False, CurrentTime);
    }
    flush();
}

// An unknown key name sends nothing; an unknown modifier is left out and the key goes alone. Shift
// is not added for capitals: "A" presses the plain key unless the modifier is "Shift_L".
void XDisplay::key(const std::string& keyName, const std::string& modifierName) {
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    const KeySym modifier = modifierName.empty() ? NoSymbol : XStringToKeysym(modifierName.c_str());
    if (symbol == NoSymbol) {
        return;
    }
    if (modifier != NoSymbol) {
        XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, modifier), True, CurrentTime);
    }
    sendKey(XKeysymToKeycode(_display, symbol), false);
    if (modifier != NoSymbol) {
        XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, modifier), False, CurrentTime);
        flush();
    }
}

void XDisplay::type(const std::string& text) {
    for (const unsigned char c : text) {
        // Latin-1 characters have their own code as keysym, 0x61 for 'a'. The text is taken byte
        // by byte, so a multi-byte UTF-8 character would not be typed as one.
        const KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(c);
        const KeyCode keycode = XKeysymToKeycode(_display, symbol);
        // The keyboard layout has no key for this character, so it is skipped.
        if (keycode == 0) {
            continue;
        }
        // Shift is needed when the key's plain symbol differs: 'A' sits on the key that gives 'a',
        // so it goes with Shift.
        sendKey(keycode, XkbKeycodeToKeysym(_display, keycode, 0, 0) != symbol);
    }
}

QImage XDisplay::grab(const QRect& rect) {
    QImage out(rect.size(), QImage::Format_RGB32);
    // Stays black when the server refuses the picture, as it does for a rectangle that reaches
    // outside the screen.
    out.fill(Qt::black);
    XImage* image = XGetImage(_display, DefaultRootWindow(_display), rect.x(), rect.y(),
                              static_cast<unsigned int>(rect.width()), static_cast<unsigned int>(rect.height()),
                              AllPlanes, ZPixmap);
    if (!image) {
        return out;
    }
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            // Format_RGB32 keeps its top byte at 0xFF; a pixel of 0x336699 becomes 0xFF336699.
            line[x] = 0xFF000000u | static_cast<QRgb>(XGetPixel(image, x, y) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return out;
}

QImage XDisplay::grabUntil(const QRect& rect, const std::function<bool(const QImage&)>& check, bool& held,
                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QImage picture = grab(rect);
    // Polls because drawing raises none of the events waitFor sleeps on. Each picture is checked
    // before the loop can end, so held speaks of the picture returned, even with a timeout of 0.
    while (!(held = check(picture)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        picture = grab(rect);
    }
    return picture;
}

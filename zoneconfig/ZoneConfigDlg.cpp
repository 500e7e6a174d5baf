/*
 * Runs a dialog that holds one live session to a device, draws its video and keeps a
 * half-transparent zone layer exactly over the picture. Work starts with a posted connect request;
 * the session callbacks then send the zone query, feed frames to the decoder and screen, and post
 * the close reason back as a window message. Subclasses supply the layer, the tools and the zone
 * messages through virtual methods. The atomic flags _closing, _connected and _minimised and the
 * session handle are what the callbacks and the dialog code share. shutdown has to run before the
 * windows and the subclass go away.
 */
#include "zoneconfig/ZoneConfigDlg.h"

#include <cerrno>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/CodecCodes.h"
#include "codec/IVideoDecoder.h"
#include "codec/MediaFrame.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowPos.h"
#include "protocol/facade/ConnectionInfo.h"
#include "uikit/ToolButtonLook.h"
#include "uikit/WindowAlphaBlender.h"
#include "zoneconfig/LoginPassword.h"
#include "zoneconfig/ToolIcons.h"

using namespace platform::ui;
using platform::gfx::CPoint;
using platform::gfx::CRect;

namespace zoneconfig {
namespace {
constexpr uint32_t kDialogTemplate = 102;
constexpr uint32_t kInitialDecodeBuffer = 829440;
constexpr WPARAM kSizeMinimised = 1;
constexpr int32_t kToolWidth = 26;
constexpr int32_t kToolHeight = 23;
constexpr int32_t kToolTop = 3;
// The picture's least height in the window's minimum size.
constexpr int32_t kMinimumPictureHeight = 48;
} // namespace

// The template is registered under kDialogTemplate here, in the body, since it depends on the
// look's client size and on whether the frame may be resized.
ZoneConfigDlg::ZoneConfigDlg(CommandLineInfo& info, Look look)
    : CDialog(kDialogTemplate), _info(info), _look(std::move(look)), _language(toolLanguage(info.language)),
      _decodeBuffer(kInitialDecodeBuffer) {
    DialogTemplate dialog;
    dialog.rect = CRect(CPoint(0, 0), _look.clientSize);
    // Centred on the screen: at the template's corner a window manager that keeps the client's place (static
    // gravity) would put the title bar above the screen.
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | (_look.resizable ? WS_THICKFRAME : 0);
    DialogTemplates::add(kDialogTemplate, dialog);
}

// When this destructor runs, the subclass part is already gone and its overrides can't be reached
// any more, so this call alone comes too late for callbacks that need them.
ZoneConfigDlg::~ZoneConfigDlg() {
    shutdown();
}

void ZoneConfigDlg::shutdown() {
    // Raised before anything is torn down, so that frames and runOnUi tasks arriving from now on
    // return at once. The listener is taken away before the client closes. All of this runs more
    // than once, at WM_DESTROY and again in the destructor, so each step must bear repeating.
    _closing = true;
    _connected = false;
    _client.setListener(nullptr);
    _client.close();
}

// Answers null for an id without a button. enableTools relies on that to skip such ids, and
// windowProc uses it to tell tool clicks from other commands.
CButton* ZoneConfigDlg::tool(uint32_t id) {
    for (const auto& button : _tools) {
        if (button->getDlgCtrlID() == id) {
            return button.get();
        }
    }
    return nullptr;
}

bool ZoneConfigDlg::onInitDialog() {
    CDialog::onInitDialog();
    _layer = makeLayer();
    WindowAlphaBlender::getInstance()->setAlpha(ZoneLayer::kOpacity);
    const std::wstring title = text(_look.titleId);
    // The title must be set before minimumClientSize is asked below, because that measures the
    // window text.
    setWindowText(title + L" - " + _info.address);
    for (const Tool& t : _look.tools) {
        auto button = std::make_unique<CButton>();
        // Radio tools look like push buttons that stay down. WS_GROUP on the first one of a group
        // bounds the set in which pressing one button releases the others.
        const uint32_t style = WS_CHILD | WS_VISIBLE | (t.radio ? BS_AUTORADIOBUTTON | BS_PUSHLIKE : 0) |
                               (t.groupStart ? WS_GROUP : 0);
        button->create(L"", style, CRect(t.x, kToolTop, t.x + kToolWidth, kToolTop + kToolHeight), this,
                       t.id);
        setToolButtonIcon(*button, toolIcon(t.icon), t.radio);
        _tools.push_back(std::move(button));
    }
    initTools();
    _toolTips.create(this);
    for (const Tool& t : _look.tools) {
        _toolTips.addTool(tool(t.id), text(t.tip));
    }
    platform::ui::setMinimumTrackSize(*this, minimumClientSize());
    const CRect client = getClientRect();
    _screen.create(this, CRect(0, kToolBarHeight, client.width(), client.height()), 0);
    _layer->create(this, layerScreenRect());
    // The layer made by the subclass must also implement IZoneHandler; the reference cast throws
    // std::bad_cast if it doesn't.
    _screen.setHandler(&dynamic_cast<IZoneHandler&>(*_layer));
    // The listener is set before the client opens, so no callback can find it missing.
    _client.setListener(this);
    _client.open();
    placeChildren();
    // Posted, not called: connecting may end in a message box, and this way the dialog finishes
    // its initialisation first.
    postMessage(handle(), WM_CONNECT_REQUEST, 0, 0);
    return true;
}

// The width is the larger of the title bar's and the rightmost tool's end plus a margin: a last
// tool at x = 100 needs 100 + 26 + 3 = 129. The height is 28 + 48 = 76.
CSize ZoneConfigDlg::minimumClientSize() const {
    int32_t tools = 0;
    for (const Tool& t : _look.tools) {
        tools = std::max(tools, t.x + kToolWidth + kToolTop);
    }
    return CSize(std::max(tools, platform::ui::titleBarWidth(getWindowText())),
                 kToolBarHeight + kMinimumPictureHeight);
}

CRect ZoneConfigDlg::pictureRect() const {
    const CRect client = getClientRect();
    const CRect area(0, kToolBarHeight, client.width(), std::max(kToolBarHeight, client.height()));
    // The picture keeps its own size only while the client is exactly what resizeClient gave.
    // Before the first call, or once the user has dragged the frame to another size, it fills
    // everything below the tool bar.
    if (_pictureSize.cx <= 0 || _pictureSize.cy <= 0 || client.size() != _givenClient) {
        return area;
    }
    const int32_t width = std::min(_pictureSize.cx, area.width());
    const int32_t height = std::min(_pictureSize.cy, area.height());
    // Centres the picture in the area. With a 320 x 240 picture in a client of 400 x 268, the area
    // is 400 x 240, so left is (400 - 320) / 2 = 40 and top stays at 28.
    const CPoint topLeft(area.left + (area.width() - width) / 2, area.top + (area.height() - height) / 2);
    return CRect(topLeft, CSize(width, height));
}

CRect ZoneConfigDlg::layerScreenRect() const {
    const CRect picture = pictureRect();
    const CPoint origin = clientToScreen(picture.topLeft());
    return CRect(origin, picture.size());
}

// The screen is a child and takes client coordinates, while the layer is a pop-up and takes screen
// coordinates. Both come from pictureRect, which keeps them congruent. Either window may not exist
// yet.
void ZoneConfigDlg::placeChildren() {
    if (_screen.getSafeHwnd()) {
        _screen.moveWindow(pictureRect(), false);
    }
    if (_layer && _layer->getSafeHwnd()) {
        _layer->moveWindow(layerScreenRect(), false);
    }
}

void ZoneConfigDlg::onConnectRequest() {
    const std::vector<uint8_t> password = loginPassword(_info.password, _info.encryptionType);
    // These strings stay in locals because ConnectionInfo is given bare pointers into them, which
    // must hold until connect has returned.
    const std::string user = platform::sys::wideToUtf8(_info.user);
    const std::string address = platform::sys::wideToUtf8(_info.address);
    const ConnectionInfo connection(address.c_str(), static_cast<uint16_t>(_info.port), user.c_str(),
                                    password.empty() ? static_cast<const void*>("") : password.data(),
                                    static_cast<int32_t>(password.size()), _info.encryptionType);
    int32_t handle = -1;
    try {
        handle = _client.connect(connection);
    } catch (...) {
        // The address does not resolve.
        askRetry(closeReasonStringId(107));
        return;
    }
    if (handle != -1) {
        // onSessionClosed ignores close messages until this flag is set. A close posted while
        // connect is still running is handled only after this method returns, so it already sees
        // the flag.
        _connected = true;
    }
}

void ZoneConfigDlg::OnSessionOpened(int32_t handle) {
    // Stored first, because sendZoneQuery takes no handle and a subclass can get it only through
    // sessionHandle.
    _handle = handle;
    sendZoneQuery();
    // Asks for the one camera being edited: camera 3 gives the mask 1 << 3 = 8. The remainder
    // keeps the shift below 32, beyond which it would be undefined.
    _client.trySendVideoChannelMask(handle, BitMask32(1u << (_info.camera % 32)));
}

void ZoneConfigDlg::onToolClicked(uint32_t id) {
    if (id == _look.reloadId) {
        reloadZones();
    } else if (id == _look.updateId) {
        updateZones();
    } else {
        onTool(id);
    }
}

void ZoneConfigDlg::OnDisconnected(int32_t, int32_t& reason) {
    _handle = -1;
    // Posting lets the callback return at once; the wait for the client and the message box follow
    // later in onSessionClosed. The session parameter is unnamed, so handle() here is the
    // window's. A negative reason survives the trip through WPARAM and back.
    postMessage(handle(), WM_SESSION_CLOSED, static_cast<WPARAM>(reason), 0);
}

void ZoneConfigDlg::onSessionClosed(int32_t reason) {
    if (!_connected) {
        return;
    }
    {
        // The inner block ends the wait cursor before the retry question appears.
        CWaitCursor wait;
        _client.waitStopped();
    }
    _layer->showWindow(SW_HIDE);
    enableTools({_look.reloadId, _look.updateId}, false);
    askRetry(closeReasonStringId(reason));
}

void ZoneConfigDlg::askRetry(uint32_t messageId) {
    // Added as signed numbers because the offset can be negative: for the motion tool 2012 - 1000
    // gives 1012, which loadString maps back to the shared text.
    const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(messageId) + _look.stringOffset);
    if (messageBox(this, text(id), text(_look.titleId), MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY) {
        // A new posted request instead of a direct call, so repeated failures don't nest
        // onConnectRequest and askRetry ever deeper on the stack.
        postMessage(handle(), WM_CONNECT_REQUEST, 0, 0);
    } else {
        endDialog(IDOK);
    }
}

void ZoneConfigDlg::OnVideoFrame(int32_t, const MediaFrame& frame) {
    if (_closing) {
        return;
    }
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    // Sizes are checked before anything is computed from them. With both sides at most 4096, the
    // decode buffer below can't exceed 4096 * 4096 * 2 = 33554432 bytes.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return;
    }
    // Called for every frame of a valid size, before decoding, so an override has to recognise the
    // first one itself.
    sizeForFirstFrame(frame);
    CodecInfo codes;
    // Frames that don't name their model are decoded as the default model, keeping the codec,
    // subtype and variant they did give.
    if (!frame.codecInfo(codes) || codes.model() == 0) {
        codes = CodecInfo(CodecCodes::VendorHiSi, CodecCodes::Model3510, codes.codec(), codes.subType(),
                          codes.variant());
    }
    uint32_t format = kYV12;
    frame.getFormatCode(format);
    IVideoDecoder* decoder = nullptr;
    try {
        decoder = _codecAdapter.videoDecoder(codes);
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
    if (!decoder) {
        return;
    }
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    try {
        if (codes.codec() != CodecCodes::CodecMjpg) {
            // Widened to size_t before multiplying. The buffer only grows: a 1920 x 1080 picture
            // needs 4147200 bytes and enlarges the initial 829440, and smaller pictures later
            // reuse that space.
            const size_t needed = static_cast<size_t>(width) * height * 2;
            if (_decodeBuffer.size() < needed) {
                _decodeBuffer.resize(needed);
            }
            if (!decoder->decodeVideo(frame, false, planes, _decodeBuffer.data(),
                                      static_cast<uint32_t>(_decodeBuffer.size()))) {
                debugPrintln("decodeVideoFrame decoder failed, Error = %u", static_cast<unsigned>(errno));
                return;
            }
        } else if (!decoder->decodeVideo(frame, false, planes, nullptr, 0)) {
            return;
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return;
    }
    // Tested after decoding, not before: codecs that predict from earlier frames need the ones
    // that arrive while the window is minimised, or the picture would be broken after restoring.
    if (_minimised || !planes[0]) {
        return;
    }
    const uint8_t* const shown[3] = {planes[0], planes[1], planes[2]};
    _screen.drawFrame(shown, width, height, format);
}

bool ZoneConfigDlg::sendZones() {
    const int32_t handle = sessionHandle();
    if (!_client.isLoggedIn(handle)) {
        return false;
    }
    writeZones(handle);
    return true;
}

bool ZoneConfigDlg::updateZones() {
    const bool sent = sendZones();
    if (sent) {
        // Cleared only after a successful send, so that closing the dialog still asks about zones
        // that never went out.
        layer().modified = false;
    }
    const uint32_t message =
        sent ? _look.updatedId : static_cast<uint32_t>(static_cast<int32_t>(2008) + _look.stringOffset);
    messageBox(this, text(message), text(_look.titleId),
               sent ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONWARNING);
    return sent;
}

void ZoneConfigDlg::runOnUi(const std::function<void()>& task) {
    if (_closing) {
        return;
    }
    // The task travels as a pointer to the caller's object. That holds because sendMessage returns
    // only after windowProc has run it; a posted message would leave the pointer dangling.
    sendMessage(handle(), WM_RUN_ON_UI, 0, reinterpret_cast<LPARAM>(&task));
}

void ZoneConfigDlg::resizeClient(int32_t width, int32_t height) {
    const CSize least = minimumClientSize();
    // Must be read before _givenClient is overwritten below; an empty size means that no picture
    // has been sized yet.
    const bool firstSize = _givenClient.cx == 0;
    // The height passed in includes the tool bar: 320 x 268 means a picture of 320 x 240. Both
    // sizes are stored before moveWindow, since the WM_SIZE it causes already places the children
    // by them.
    _pictureSize = CSize(width, height - kToolBarHeight);
    _givenClient = CSize(std::max(width, least.cx), std::max(height, least.cy));
    const CRect frame = getWindowRect();
    const CRect client = getClientRect();
    // What the title bar and borders add, measured on the live window, turns the wanted client
    // size into a frame size.
    const int32_t extraWidth = frame.width() - client.width();
    const int32_t extraHeight = frame.height() - client.height();
    const CSize size(_givenClient.cx + extraWidth, _givenClient.cy + extraHeight);
    CPoint place = frame.topLeft();
    MonitorInfo monitor;
    if (firstSize && getMonitorInfo(monitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST), monitor)) {
        // The picture's size comes once the window shows, often before the window manager has framed it:
        // centred at that size, the frame is on the screen whatever its margins.
        const CPoint centre = monitor.work.centerPoint();
        place = CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2);
    }
    // Later sizes keep the place, unless the window would leave the screen there.
    moveWindow(fitFrameToWorkArea(*this, CRect(place, size)));
    // A client that already had the size places nothing anew by itself.
    placeChildren();
}

void ZoneConfigDlg::enableTools(std::initializer_list<uint32_t> ids, bool enable) {
    for (const uint32_t id : ids) {
        if (CButton* button = tool(id)) {
            button->enableWindow(enable);
        }
    }
}

void ZoneConfigDlg::showLayerOnUi() {
    _layer->showLayer();
    _layer->invalidate(false);
}

void ZoneConfigDlg::onSystemClose() {
    if (_layer && _layer->modified) {
        const int answer =
            messageBox(this, text(_look.questionId), text(_look.titleId), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            return;
        }
        // Yes closes the dialog only if the zones were sent; after a failed send it stays open
        // with the edits intact. No goes straight on to closing.
        if (answer == IDYES && !updateZones()) {
            return;
        }
    }
    endDialog(IDOK);
}

LRESULT ZoneConfigDlg::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONNECT_REQUEST:
        onConnectRequest();
        return 0;
    case WM_SESSION_CLOSED:
        onSessionClosed(static_cast<int32_t>(wParam));
        return 0;
    case WM_RUN_ON_UI:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case ZoneLayer::WM_LAYER_MOVED:
        // Put back over the picture where anything else moved it (a window manager placing it as it
        // shows); its own moves to the picture end here at once.
        if (_layer && _layer->getSafeHwnd() && _layer->getWindowRect() != layerScreenRect()) {
            _layer->moveWindow(layerScreenRect(), false);
        }
        return 0;
    case WM_COMMAND:
        if (hiWord(wParam) == BN_CLICKED && tool(loWord(wParam))) {
            onToolClicked(loWord(wParam));
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // Swallowed so that neither key reaches the dialog's default handling, where they mean
        // Cancel and OK.
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            return 0;
        }
        break;
    case WM_CLOSE:
        onSystemClose();
        return 0;
    case WM_SIZE: {
        // The base class goes first, then the minimised flag and the children are brought in line
        // with the new size.
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        _minimised = wParam == kSizeMinimised;
        placeChildren();
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        // The screen moves along as a child, but a pop-up keeps its place on the desktop and has
        // to be carried after the dialog.
        if (_layer && _layer->getSafeHwnd()) {
            const CRect rect = layerScreenRect();
            _layer->moveWindow(rect, false);
        }
        return result;
    }
    case WM_DESTROY:
        // The session stops before the screen and layer windows are destroyed, so later frames are
        // turned away instead of being drawn into a window that is gone.
        shutdown();
        if (_layer) {
            _layer->destroyWindow();
        }
        _screen.destroyWindow();
        break;
    default:
        break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}

} // namespace zoneconfig

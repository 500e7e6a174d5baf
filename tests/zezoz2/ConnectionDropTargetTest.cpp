// Qt drags of connection items onto a window with the drop target: effects, the listener's calls and the
// messages the main window gets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItem.h"
#include "appdata/ConnectionItems.h"
#include "basekit/Buffer.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Wnd.h"
#include "support/ui/MessageLog.h"
#include "zezoz2/ConnectionDropTarget.h"
#include "zezoz2/IConnectionDropListener.h"

using platform::gfx::CPoint;
using namespace platform::ui;

namespace {

// Authority bit that the site rows need in mode 0; the playback bit below takes its place in mode
// 1. Holding just the other bit gets a site refused.
constexpr uint32_t kLive = 0x100;
constexpr uint32_t kPlayback = 0x10000;

// A message the main window got, with the lent item's kind and tile read during the call.
struct Received {
    uint32_t message;
    LPARAM lParam;
    int32_t kind;
    int32_t screen;
};

// Stands in for the main window. The wParam is a pointer to an item that is lent for the call, so
// kind and tile are copied out here and the pointer itself is not kept.
class MainWindow : public MessageLogWindow<Received> {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        auto* item = reinterpret_cast<ConnectionItem*>(wParam);
        const auto* camera = dynamic_cast<AbstractSiteCameraItem*>(item);
        // -1 marks a message without an item and -99 an item that is no camera. Both differ from
        // -1 as a camera's tile, because kind and tile are separate fields.
        keep({message, lParam, item ? item->getType() : -1, camera ? camera->getScreen() : -99});
        return 0;
    }
};

// Writes down the calls as text, so that a test can compare their order and points in one step.
class Listener : public IConnectionDropListener {
public:
    void siteDragging(CPoint point) override { calls.push_back("site " + text(point)); }
    int16_t cameraDragging(int32_t camera, CPoint point) override {
        calls.push_back("camera " + std::to_string(camera) + " " + text(point));
        // Differs from the 7 returned when the drag stops, so the tile in the message shows which
        // of the two answers was used.
        return 5;
    }
    int16_t dragStopped(bool dropped, CPoint point) override {
        calls.push_back(std::string(dropped ? "dropped " : "left ") + text(point));
        return 7;
    }
    std::vector<std::string> calls;

private:
    static std::string text(CPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }
};

// Makes an item of the given kind. Camera items get number 3, which reappears in the listener's
// "camera 3" calls; kinds not listed, among them kAutoSiteCamera, take the default branch.
std::unique_ptr<ConnectionItem> itemOf(int32_t kind) {
    switch (kind) {
    case ConnectionItem::kSite: return std::make_unique<ConnectionSiteItem>();
    case ConnectionItem::kAutoSite: return std::make_unique<ConnectionAutoSiteItem>();
    case ConnectionItem::kFavorite: return std::make_unique<ConnectionFavoriteItem>();
    case ConnectionItem::kCallback: return std::make_unique<ConnectionCallbackItem>();
    case ConnectionItem::kSiteCamera: {
        auto item = std::make_unique<ConnectionSiteCameraItem>();
        item->setCamera(3);
        return item;
    }
    default: {
        auto item = std::make_unique<ConnectionAutoSiteCameraItem>();
        item->setCamera(3);
        return item;
    }
    }
}

// Builds the bytes a drag carries. The array gets its final size before the Buffer is laid over
// its memory, because resizing it later could move the bytes away from under the buffer.
QByteArray payloadOf(int32_t kind) {
    const std::unique_ptr<ConnectionItem> item = itemOf(kind);
    QByteArray bytes(ConnectionItem::payloadSize(*item), '\0');
    Buffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), 2);
    EXPECT_TRUE(ConnectionItem::writeTo(buffer, *item));
    return bytes;
}

// Holds a window with the drop target registered on it and a second window that receives the
// messages. The target asks for the mode through a function, so a test can change _mode without
// registering again.
class ConnectionDropTargetTest : public ::testing::Test {
protected:
    ConnectionDropTargetTest() : _target(_main.handle(), [this] { return _mode; }) {
        EXPECT_TRUE(_window.create(L"", L"", WS_POPUP | WS_VISIBLE, platform::gfx::CRect(0, 0, 320, 240), nullptr, 0));
        EXPECT_TRUE(_target.registerOn(_window.getSafeHwnd()));
    }
    ~ConnectionDropTargetTest() override {
        // Runs before the members are destroyed, so the target is taken off while the window still
        // exists. The authorizer is shared by the whole process, so its user is reset to keep
        // rights from reaching later tests.
        _target.revoke();
        Authorizer::getInstance()->user() = User();
    }

    // Sends the event to the window; the action it ends with, or IgnoreAction when it was refused.
    Qt::DropAction send(QDropEvent& event) {
        // sendEvent delivers directly and returns after the handler, so the event may live on the
        // caller's stack.
        QCoreApplication::sendEvent(_window.widget(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction enter(const QMimeData& data) {
        // Enter, move and drop use different points, (30,40), (31,41) and (32,42), so a recorded
        // call shows which event caused it.
        QDragEnterEvent event(QPoint(30, 40), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        return send(event);
    }
    Qt::DropAction over(const QMimeData& data) {
        QDragMoveEvent event(QPoint(31, 41), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        return send(event);
    }
    void drop(const QMimeData& data) {
        QDropEvent event(QPointF(32, 42), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        send(event);
    }

    // Declared before _target, whose constructor takes this window's handle. Members are built in
    // the order of declaration.
    MainWindow _main;
    CWnd _window;
    ConnectionDropTarget _target;
    Listener _listener;
    int32_t _mode = 0;
};

// One drag from enter to drop: the item, the conditions it meets, the action expected after enter
// and after move, the listener's calls and the message sent.
struct DragCase {
    int32_t kind;
    int32_t mode;
    uint32_t rights;
    bool listener;
    Qt::DropAction entered;
    Qt::DropAction moved;
    std::vector<std::string> calls;
    uint32_t message;  // 0 when the drop sends nothing
    LPARAM lParam;
    int32_t screen;    // the tile of a camera item; -99 for others
};

// Takes a site with mode 0 and live rights as the plain case: entering reports "site 30,40",
// moving reports nothing more, and the drop reports "dropped 32,42" and sends 0x509. A camera is
// reported on the move as well, since the tile under it can change.
TEST_F(ConnectionDropTargetTest, DragsAndDropsFollowKindModeRightsAndListener) {
    const Qt::DropAction move = Qt::MoveAction;
    const Qt::DropAction none = Qt::IgnoreAction;
    // Where a message is sent, its lParam equals the mode. A refused favorite or camera in mode 1
    // still tells the listener about the drop but sends nothing, while a refused site makes no
    // call at all. Without a listener, sites and favorites are refused on entering but accepted on
    // moving.
    const DragCase cases[] = {
        {ConnectionItem::kSite, 0, kLive, true, move, move, {"site 30,40", "dropped 32,42"}, 0x509, 0, -99},
        {ConnectionItem::kSite, 1, kPlayback, true, move, move, {"site 30,40", "dropped 32,42"}, 0x509, 1, -99},
        {ConnectionItem::kSite, 0, kPlayback, true, none, none, {}, 0, 0, 0},
        {ConnectionItem::kSite, 1, kLive, true, none, none, {}, 0, 0, 0},
        {ConnectionItem::kSite, 2, kLive | kPlayback, true, none, none, {}, 0, 0, 0},
        {ConnectionItem::kSite, 0, kLive, false, none, move, {}, 0x509, 0, -99},
        {ConnectionItem::kAutoSite, 0, kLive, true, move, move, {"site 30,40", "dropped 32,42"}, 0x50B, 0, -99},
        {ConnectionItem::kAutoSite, 1, kPlayback, true, move, move, {"site 30,40", "dropped 32,42"}, 0x50B, 1, -99},
        {ConnectionItem::kCallback, 1, kPlayback, true, move, move, {"site 30,40", "dropped 32,42"}, 0x50C, 1, -99},
        {ConnectionItem::kFavorite, 0, kLive, true, move, move, {"site 30,40", "dropped 32,42"}, 0x50A, 0, -99},
        {ConnectionItem::kFavorite, 1, kLive | kPlayback, true, none, none, {"dropped 32,42"}, 0, 0, 0},
        {ConnectionItem::kFavorite, 0, kLive, false, none, move, {}, 0x50A, 0, -99},
        {ConnectionItem::kSiteCamera, 0, kLive, true, move, move,
         {"camera 3 30,40", "camera 3 31,41", "dropped 32,42"}, 0x50D, 0, 7},
        {ConnectionItem::kAutoSiteCamera, 0, kLive, true, move, move,
         {"camera 3 30,40", "camera 3 31,41", "dropped 32,42"}, 0x50F, 0, 7},
        {ConnectionItem::kSiteCamera, 1, kLive | kPlayback, true, none, none, {"dropped 32,42"}, 0, 0, 0},
        // Without a listener a camera cannot be shown over a tile, but its drop still goes, to no tile.
        {ConnectionItem::kAutoSiteCamera, 0, kLive, false, none, none, {}, 0x50F, 0, -1},
    };
    for (const DragCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << " mode " << test.mode << " rights " << test.rights
                                        << " listener " << test.listener);
        // Mode, rights and listener are set before the enter event, as the target's answer depends
        // on them.
        _mode = test.mode;
        Authorizer::getInstance()->user().setAuthority(test.rights);
        _target.setListener(test.listener ? &_listener : nullptr);
        // The rows share one fixture, so calls and messages left by the row before have to go
        // first.
        _listener.calls.clear();
        _main.messages.clear();
        QMimeData data;
        data.setData(ConnectionItem::kMimeType, payloadOf(test.kind));
        // The events follow the order of a real drag. The drop is sent even after a refusal, to
        // show what the target does with it.
        EXPECT_EQ(enter(data), test.entered);
        EXPECT_EQ(over(data), test.moved);
        drop(data);
        EXPECT_EQ(_listener.calls, test.calls);
        if (test.message == 0) {
            EXPECT_TRUE(_main.messages.empty());
            continue;
        }
        // Has to be an ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(_main.messages.size(), 1u);
        const Received& got = _main.messages.front();
        EXPECT_EQ(got.message, test.message);
        EXPECT_EQ(got.lParam, test.lParam);
        // The item was rebuilt from the payload bytes, so an equal kind shows that it survived the
        // round trip.
        EXPECT_EQ(got.kind, test.kind);
        // For a camera this is 7, the answer to dragStopped, and not the 5 given while dragging.
        // Without a listener it is -1.
        EXPECT_EQ(got.screen, test.screen);
    }
}

// A leave event carries no position, so the listener gets 0,0 and must not take it for a real
// point.
TEST_F(ConnectionDropTargetTest, LeavingTellsTheListenerWithNoPoint) {
    Authorizer::getInstance()->user().setAuthority(kLive);
    _target.setListener(&_listener);
    QMimeData data;
    data.setData(ConnectionItem::kMimeType, payloadOf(ConnectionItem::kSite));
    enter(data);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(_window.widget(), &leave);
    EXPECT_EQ(_listener.calls, (std::vector<std::string>{"site 30,40", "left 0,0"}));
}

TEST_F(ConnectionDropTargetTest, OtherTypesAndBrokenPayloadsAreRefused) {
    // With both rights and a listener set, a refusal can come from the data alone.
    Authorizer::getInstance()->user().setAuthority(kLive | kPlayback);
    _target.setListener(&_listener);
    const QByteArray good = payloadOf(ConnectionItem::kSite);
    QByteArray wrongMagic = good;
    // Each broken copy differs from the good payload in one way: here the first byte, and below
    // the kind at byte 4 or a missing last byte.
    wrongMagic[0] = 0;
    QByteArray unknownKind = good;
    unknownKind[4] = 9;
    const std::pair<const char*, QByteArray> payloads[] = {
        {"text/plain", good},
        {ConnectionItem::kMimeType, wrongMagic},
        {ConnectionItem::kMimeType, unknownKind},
        {ConnectionItem::kMimeType, good.left(good.size() - 1)},
        {ConnectionItem::kMimeType, QByteArray()},
    };
    // The first row carries good bytes under another type, so the type by itself is enough for a
    // refusal.
    for (const auto& [type, bytes] : payloads) {
        SCOPED_TRACE(testing::Message() << type << " " << bytes.size());
        QMimeData data;
        data.setData(type, bytes);
        EXPECT_EQ(enter(data), Qt::IgnoreAction);
        EXPECT_EQ(over(data), Qt::IgnoreAction);
        drop(data);
    }
    // Checked after the loop, so one call or message from any of the payloads fails the test.
    // Unlike a favorite refused by its mode, unreadable data does not report its drop either.
    EXPECT_TRUE(_listener.calls.empty());
    EXPECT_TRUE(_main.messages.empty());
}

} // namespace

// The live road hosted as the main program hosts it: tiles bound to cameras of simulated recorders, one
// session per recorder, pictures on the tiles, the recorders' records turned into events and status, lost
// links told and reconnected, first connections that fail told and left, and a window thread that keeps
// answering throughout.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlSite.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Stream.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "protocol/PacketType.h"
#include "protocol/live/LivePacketType.h"
#include "protocol/session/SessionAliveChecker.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"
#include "support/TestTickClocks.h"
#include "support/net/ClosedPort.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/TestStreams.h"
#include "tests/zirovezo/DecodeWatch.h"
#include "tests/zirovezo/HostedControl.h"
#include "tests/zirovezo/TestHostName.h"
#include "zirovezo/LiveReconnection.h"

using namespace platform::com;

namespace {

// Properties, methods and events of the control.
constexpr DISPID kCamera = 0x6;
constexpr DISPID kLayout = 0x7;
constexpr DISPID kBackgroundColor = 0x8;
constexpr DISPID kReconnectable = 0x15;
constexpr DISPID kDragDroppable = 0x16;
constexpr DISPID kInit = 0x100;
constexpr DISPID kCleanup = 0x101;
constexpr DISPID kConnecting = 0x104;
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
constexpr DISPID kLiveCameraDragDropped = 0x123;
constexpr DISPID kDisconnectLive = 0x124;
constexpr DISPID kPtzAvailable = 0x126;
constexpr DISPID kVoiceAvailable = 0x127;
constexpr DISPID kGetLiveSiteInfo = 0x12C;
constexpr DISPID kGetLivePtzPresetLabels = 0x12D;
constexpr DISPID kGetLiveDvrStatus = 0x12E;
constexpr DISPID kGetScreenshotEx = 0x12F;
constexpr DISPID kLiveConnected = 0x10;
constexpr DISPID kLiveDisconnected = 0x11;
constexpr DISPID kLiveSystemInfoReceived = 0x12;
constexpr DISPID kLiveCameraInfoReceived = 0x13;
constexpr DISPID kLiveCameraTitleReceived = 0x14;
constexpr DISPID kLiveCameraStatusReceived = 0x15;
constexpr DISPID kLiveCameraCovertReceived = 0x16;
constexpr DISPID kLiveCameraPtzAvailableReceived = 0x17;
constexpr DISPID kLiveCameraVoiceAvailableReceived = 0x18;
constexpr DISPID kLiveTextInReceived = 0x1B;
constexpr DISPID kLiveDataReceived = 0x1C;
constexpr DISPID kLiveSyncOptionsReceived = 0x1D;

constexpr int32_t kLayout1 = 0;
constexpr int32_t kLayout16 = 3;
constexpr uint32_t kBackground = 0x202020;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr const wchar_t* kPassword = L"Gz7-pass-Qw";
constexpr uint32_t kProbe = 0x7F01;

// Sites by index: names and ids.
const wchar_t* const kSiteNames[] = {L"Front", L"Back", L"Mute"};
const wchar_t* const kSiteIds[] = {L"6a0c1c52-3d0b-4c1e-9e55-1f1a2b3c4d01", L"6a0c1c52-3d0b-4c1e-9e55-1f1a2b3c4d02",
                                   L"6a0c1c52-3d0b-4c1e-9e55-1f1a2b3c4d03"};

// A colour per camera of each recorder, far enough apart to tell after YUV and scaling.
uint32_t colourOf(int32_t recorder, int32_t camera) {
    const uint32_t red = 0x30 + 0x40 * static_cast<uint32_t>(camera % 4);
    const uint32_t green = 0x30 + 0x90 * static_cast<uint32_t>((camera / 4) % 2);
    const uint32_t blue = recorder == 0 ? 0x30 : 0xD0;
    return red << 16 | green << 8 | blue;
}

bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) return false;
    }
    return true;
}

// A window of the host that answers probes: each carries the tick it was posted at.
class ProbeWindow : public platform::ui::CWnd {
public:
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) override {
        if (message == kProbe) {
            const uint32_t late = platform::sys::ticksSince(static_cast<uint32_t>(wParam), platform::sys::getTickCount());
            if (late > longest) longest = late;
            ++answered;
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }

    uint32_t longest = 0;
    uint32_t answered = 0;
};

// Posts a probe to the window every 50 ms from a thread of its own.
class Prober {
public:
    explicit Prober(platform::ui::HWND window)
        : _thread([this, window] {
              while (!_stop) {
                  platform::ui::postMessage(window, kProbe, platform::sys::getTickCount(), 0);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~Prober() {
        _stop = true;
        _thread.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// A peer on 127.0.0.1 that accepts and then closes at once or stays silent.
class RawPeer {
public:
    explicit RawPeer(bool closeAtOnce) : _closeAtOnce(closeAtOnce) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            for (;;) {
                const int peer = ::accept(_listener, nullptr, nullptr);
                if (peer < 0) return;
                std::lock_guard<std::mutex> guard(_mutex);
                _accepts.push_back(platform::sys::getTickCount());
                if (_closeAtOnce) {
                    ::close(peer);
                } else {
                    _held.push_back(peer);
                }
            }
        });
    }
    ~RawPeer() {
        ::shutdown(_listener, SHUT_RDWR);
        _thread.join();
        ::close(_listener);
        for (int peer : _held) ::close(peer);
    }
    uint16_t port() const { return _port; }
    std::vector<uint32_t> accepts() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _accepts;
    }

private:
    bool _closeAtOnce;
    int _listener = -1;
    uint16_t _port = 0;
    std::mutex _mutex;
    std::vector<uint32_t> _accepts;
    std::vector<int> _held;
    std::thread _thread;
};

class LiveViewing : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
        ASSERT_TRUE(_host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                                 platform::gfx::CRect(0, 0, kWidth, kHeight), nullptr, 0));
        ASSERT_EQ(_site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")), S_OK);
        ASSERT_EQ(_site.put(kBackgroundColor, Variant::ui4(0xFF000000u | kBackground)), S_OK);
        for (DISPID id : {kLiveConnected, kLiveDisconnected, kLiveSystemInfoReceived, kLiveCameraInfoReceived,
                          kLiveCameraTitleReceived, kLiveCameraStatusReceived, kLiveCameraCovertReceived,
                          kLiveCameraPtzAvailableReceived, kLiveCameraVoiceAvailableReceived, kLiveTextInReceived,
                          kLiveDataReceived, kLiveSyncOptionsReceived}) {
            _site.onEvent(id, [this, id](const ControlSite::EventArgs& args) { record(id, args); });
        }
        ASSERT_EQ(_site.advise(), S_OK);
    }

    void TearDown() override {
        _site.call(kCleanup);
        _site.release();
    }

    void start(int32_t layout) {
        ASSERT_EQ(_site.put(kLayout, Variant::i4(layout)), S_OK);
        ASSERT_EQ(_site.createWindow(_host.getSafeHwnd(), 1, 0, 0, kWidth, kHeight), S_OK);
        Variant result;
        ASSERT_EQ(_site.call(kInit, {Variant::i2(2)}, &result), S_OK);
        ASSERT_EQ(result.boolVal, VARIANT_TRUE);
        ASSERT_EQ(_site.call(kInitLiveCamera), S_OK);
    }

    // Binds the tile to the camera of site (an index of kSiteNames) at the port of the address.
    void bind(int16_t tile, int32_t site, uint16_t port, int16_t camera, const wchar_t* address = L"127.0.0.1") {
        ASSERT_EQ(_site.call(kSetLiveCamera,
                             {Variant::i2(tile), Variant::text(kSiteNames[site]),
                              Variant::text(address), Variant::i2(static_cast<int16_t>(port)),
                              Variant::text(L"admin"), Variant::text(kPassword), Variant::i2(0), Variant::i2(camera),
                              Variant::text(kSiteIds[site]), Variant::ui4(100u + static_cast<uint32_t>(site))}),
                  S_OK);
    }

    // An event as the host got it: its texts and numbers in order.
    struct Fired {
        DISPID id;
        std::vector<std::wstring> texts;
        std::vector<int64_t> numbers;
        std::vector<ComPtr<IDispatch>> objects;
        // For a disconnection: whether tile 0 showed its site connecting while the host heard of it.
        bool connecting = false;
    };

    bool connecting(int16_t tile) {
        Variant on;
        EXPECT_EQ(_site.call(kConnecting, {Variant::i2(tile)}, &on), S_OK);
        return on.boolVal != VARIANT_FALSE;
    }

    void record(DISPID id, const ControlSite::EventArgs& args) {
        Fired fired{id, {}, {}, {}, id == kLiveDisconnected && connecting(0)};
        fill(fired, args);
        _fired.push_back(fired);
        if (_onFired) {
            _onFired(fired);
        }
    }

    static void fill(Fired& fired, const ControlSite::EventArgs& args) {
        for (const VARIANT* each : args) {
            VARTYPE type = each->vt;
            if (type == VT_BSTR) {
                fired.texts.push_back(bstrText(each->bstrVal));
            } else if (type == VT_DISPATCH) {
                if (each->pdispVal) each->pdispVal->AddRef();
                fired.objects.push_back(ComPtr<IDispatch>::attach(each->pdispVal));
            } else if (type == (VT_ARRAY | VT_DISPATCH) || type == (VT_ARRAY | VT_VARIANT)) {
                SAFEARRAY* array = each->parray;
                for (uint32_t i = 0; array && i < array->count; ++i) {
                    IDispatch* element = nullptr;
                    const int32_t index = static_cast<int32_t>(i);
                    SafeArrayGetElement(array, &index, &element);
                    fired.objects.push_back(ComPtr<IDispatch>::attach(element));
                }
            } else if (type == VT_BOOL) {
                fired.numbers.push_back(each->boolVal != 0);
            } else if (type == VT_I2) {
                fired.numbers.push_back(each->iVal);
            } else if (type == VT_I4) {
                fired.numbers.push_back(each->lVal);
            } else if (type == VT_UI4) {
                fired.numbers.push_back(each->ulVal);
            }
        }
    }

    std::vector<Fired> firedOf(DISPID id) const {
        std::vector<Fired> found;
        for (const Fired& each : _fired) {
            if (each.id == id) found.push_back(each);
        }
        return found;
    }

    // Pumps the window thread until done answers true or the time is up.
    bool pumpUntil(const std::function<bool()>& done, uint32_t timeout = 20000) {
        const uint32_t start = platform::sys::getTickCount();
        while (!done()) {
            if (platform::sys::ticksSince(start, platform::sys::getTickCount()) > timeout) return false;
            platform::ui::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void pumpFor(uint32_t milliseconds) {
        pumpUntil([] { return false; }, milliseconds);
    }

    QImage shown(const std::string& name) {
        platform::ui::pumpMessages();
        QImage image = _host.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QString::fromStdString(pngPath(name)));
        return image;
    }

    // The colour in the middle of tile t of the 4 x 4 layout, below its title.
    static uint32_t tileColour(const QImage& image, int32_t tile) {
        const int width = kWidth / 4;
        const int height = kHeight / 4;
        return image.pixel((tile % 4) * width + width / 2, (tile / 4) * height + height / 2 + 8) & 0xFFFFFF;
    }

    // Waits until every tile of the 4 x 4 layout shows its expected colour; the last picture is saved.
    bool tilesShow(const std::map<int32_t, uint32_t>& expected, const std::string& name) {
        bool all = false;
        pumpUntil([&] {
            const QImage image = shown(name);
            all = true;
            for (const auto& [tile, rgb] : expected) all = all && near(tileColour(image, tile), rgb);
            return all;
        });
        if (!all) {
            const QImage image = shown(name);
            for (const auto& [tile, rgb] : expected) {
                ADD_FAILURE() << "tile " << tile << " shows " << std::hex << tileColour(image, tile) << " not " << rgb;
            }
        }
        return all;
    }

    ComPtr<IDispatch> newInfoObject(const char16_t* progId) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid()), S_OK);
        return object;
    }

    void dropLink(bool reconnectable);

    // Tile 0, reconnectable, shows camera 3 of a recorder that then goes away; its port.
    uint16_t loseSite();
    enum class Closed { WhileTheNextAttemptWaits, AsAnAttemptEndsUnheard, AsTheLossIsTold };
    void closeLostSite(Closed when);
    // Ends an attempt whose end the window has not handled yet: the site's port answers again by a socket
    // of the test's, and the attempt that reaches it is dropped while the window runs no message.
    bool pumpUntilAnAttemptEndsUnheard(DebugCapture& capture, uint16_t port);

    // The connection attempts that ended, as the live client notes them, from the write at first on.
    static size_t attemptsIn(const std::vector<std::string>& writes, size_t first = 0) {
        size_t attempts = 0;
        for (size_t i = first; i < writes.size(); ++i) attempts += writes[i].find("session Disconnected... handle") != std::string::npos;
        return attempts;
    }

    // The screenshot stream the control hands out, held by the caller.
    ComPtr<IStream> screenshot() {
        IDispatch* held = nullptr;
        BSTR error = nullptr;
        Variant made;
        EXPECT_EQ(_site.call(kGetScreenshotEx, {Variant::byRef(VT_DISPATCH, &held), Variant::byRef(VT_BSTR, &error)}, &made),
                  S_OK);
        const std::wstring reason = bstrText(error);
        EXPECT_EQ(made.boolVal, VARIANT_TRUE) << std::string(reason.begin(), reason.end());
        SysFreeString(error);
        ComPtr<IStream> stream;
        if (held) held->QueryInterface(IID_IStream, stream.putVoid());
        if (held) held->Release();
        return stream;
    }

    static std::vector<uint8_t> bytesOf(IStream* stream) {
        uint64_t size = 0;
        stream->GetSize(&size);
        std::vector<uint8_t> bytes(size);
        uint32_t read = 0;
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
        bytes.resize(read);
        return bytes;
    }

    static QImage imageOf(IStream* stream) {
        const std::vector<uint8_t> bytes = bytesOf(stream);
        return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    static Variant property(IDispatch* object, DISPID id) {
        Variant value;
        EXPECT_EQ(invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value), S_OK) << id;
        return value;
    }

    TempDir _folder;
    ProbeWindow _host;
    ControlSite _site;
    std::vector<Fired> _fired;
    // Called with each event as the host gets it.
    std::function<void(const Fired&)> _onFired;
};

RecorderConfig recorderConfig() {
    RecorderConfig config;
    config.password = "Gz7-pass-Qw";
    return config;
}

LiveStreamer::Options colours(int32_t recorder) {
    LiveStreamer::Options options;
    options.colour = [recorder](int32_t camera) { return colourOf(recorder, camera); };
    return options;
}

TEST_F(LiveViewing, SixteenCamerasOfTwoRecordersOneSessionEach) {
    DebugCapture capture;
    RecorderSimulator front(recorderConfig());
    RecorderSimulator back(recorderConfig());
    LiveStreamer frontStream(front, colours(0));
    LiveStreamer backStream(back, colours(1));
    start(kLayout16);
    ASSERT_EQ(_site.put(kDragDroppable, Variant::boolean(true)), S_OK);
    std::map<int32_t, uint32_t> expected;
    for (int16_t tile = 0; tile < 16; ++tile) {
        const int32_t recorder = tile / 8;
        bind(tile, recorder, (recorder == 0 ? front : back).port(), static_cast<int16_t>(tile % 8));
        expected[tile] = colourOf(recorder, tile % 8);
    }
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 2; }));
    std::map<std::wstring, std::pair<int64_t, int64_t>> connected;
    for (const Fired& each : firedOf(kLiveConnected)) {
        ASSERT_EQ(each.texts.size(), 3u);
        EXPECT_EQ(each.texts[1], L"127.0.0.1");
        connected[each.texts[0]] = {each.numbers[0], each.numbers[1]};
    }
    EXPECT_EQ(connected[L"Front"], std::make_pair(int64_t{100}, int64_t{0xFF}));
    EXPECT_EQ(connected[L"Back"], std::make_pair(int64_t{101}, int64_t{0xFF}));
    EXPECT_EQ(front.connectionCount(), 1u);
    EXPECT_EQ(back.connectionCount(), 1u);
    EXPECT_TRUE(frontStream.waitForVideoMask(0, 0xFF));
    EXPECT_TRUE(backStream.waitForVideoMask(0, 0xFF));
    // Tile 0 is the selected camera: only its camera is heard.
    EXPECT_TRUE(pumpUntil([&] { return frontStream.audioMask(0) == 1 && backStream.audioMask(0) == 0; }));
    EXPECT_TRUE(tilesShow(expected, "live-16-cameras"));
    // The screenshot is the screen as drawn; a held one keeps its picture.
    const ComPtr<IStream> before = screenshot();
    ASSERT_TRUE(before);
    const std::vector<uint8_t> firstBytes = bytesOf(before.get());
    const QImage first = imageOf(before.get());
    ASSERT_EQ(first.width(), kWidth);
    EXPECT_TRUE(near(tileColour(first, 0), expected[0]));
    EXPECT_TRUE(near(tileColour(first, 15), expected[15]));

    // A drop of tile 0 onto tile 15 exchanges their cameras; both stay in their sessions.
    QWidget* control = platform::ui::CWnd::fromHandle(_site.window())->widget();
    const QPoint from(40, 30);
    const QPoint to(280, 210);
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    QTest::mouseMove(control, (from + to) / 2);
    QTest::mouseMove(control, to);
    QTest::mouseRelease(control, Qt::LeftButton, {}, to);
    std::swap(expected[0], expected[15]);
    EXPECT_TRUE(tilesShow(expected, "live-16-cameras-dropped"));
    const ComPtr<IStream> after = screenshot();
    ASSERT_TRUE(after);
    EXPECT_TRUE(near(tileColour(imageOf(after.get()), 0), expected[0]));
    EXPECT_TRUE(near(tileColour(imageOf(before.get()), 0), expected[15]));
    EXPECT_EQ(bytesOf(before.get()), firstBytes) << "a held screenshot never changes while the decoders move on";
    EXPECT_EQ(front.connectionCount(), 1u);
    EXPECT_EQ(back.connectionCount(), 1u);

    // The selected camera follows the host; the heard camera with it.
    ASSERT_EQ(_site.put(kCamera, Variant::i2(9)), S_OK);
    EXPECT_TRUE(pumpUntil([&] { return frontStream.audioMask(0) == 0 && backStream.audioMask(0) == 2; }));

    // A single-tile layout asks each recorder only for what is visible.
    ASSERT_EQ(_site.put(kLayout, Variant::i4(kLayout1)), S_OK);
    EXPECT_TRUE(pumpUntil([&] { return frontStream.videoMask(0) == 0 && backStream.videoMask(0) == 0x02; }));

    Variant done;
    ASSERT_EQ(_site.call(kDisconnectLive, {Variant::i2(0), Variant::boolean(true), Variant::ui4(3000)}, &done), S_OK);
    EXPECT_EQ(done.boolVal, VARIANT_TRUE);
    EXPECT_FALSE(capture.contains("Gz7-pass-Qw"));
}

TEST_F(LiveViewing, AKeyFrameFirstAndSequenceGapsWaitForTheNext) {
    RecorderSimulator recorder(recorderConfig());
    recorder.setPacketHandler(liverecorder::handler());
    start(kLayout16);
    bind(5, 0, recorder.port(), 2);
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 1; }));
    RecorderConnection& connection = *recorder.connection(0);
    liverecorder::sendPacket(connection, LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(1).append(liverecorder::cameraInfo(4, false)));
    const auto& green = teststreams::colourH264(0x30C030);
    const auto& blue = teststreams::colourH264(0x3030D0);
    DebugCapture capture;
    // Pictures that are no key frame after the login are not drawn.
    for (uint64_t frame : {1, 2}) liverecorder::sendMedia(connection, liverecorder::videoMedia(2, blue, frame, 40));
    pumpFor(400);
    EXPECT_TRUE(near(tileColour(shown("live-before-key-frame"), 5), kBackground));
    // 0, 1, 2, 4, 5, 0, 1: the gap at 4 is reported once and 5 waits silently.
    const std::pair<uint64_t, uint16_t> frames[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 5}, {3, 0}, {4, 1}};
    for (const auto& [frame, sequence] : frames) {
        liverecorder::Media media = liverecorder::videoMedia(2, green, frame, 40);
        media.sequence = sequence;
        liverecorder::sendMedia(connection, media);
    }
    EXPECT_TRUE(tilesShow({{5, 0x30C030}}, "live-after-key-frame"));
    pumpFor(300);
    size_t reported = 0;
    for (const std::string& write : capture.writes()) reported += write.find("frame sequence is wrong!!!!!") != std::string::npos;
    EXPECT_EQ(reported, 1u);
}

// A link the recorder drops: reported with reason 2.
void LiveViewing::dropLink(bool reconnectable) {
    RecorderSimulator recorder(recorderConfig());
    LiveStreamer stream(recorder, colours(0));
    start(kLayout16);
    ASSERT_EQ(_site.put(kReconnectable, Variant::boolean(reconnectable)), S_OK);
    bind(0, 0, recorder.port(), 3);
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(tilesShow({{0, colourOf(0, 3)}}, "live-before-link-drop"));
    recorder.connection(0)->close();
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 1; }));
    const Fired lost = firedOf(kLiveDisconnected)[0];
    EXPECT_EQ(lost.texts, (std::vector<std::wstring>{L"Front", L"127.0.0.1", kSiteIds[0]}));
    EXPECT_EQ(lost.numbers, (std::vector<int64_t>{100, 2, 0}));
    pumpFor(500);
    EXPECT_EQ(recorder.connectionCount(), 1u);
    EXPECT_TRUE(near(tileColour(shown("live-link-lost"), 0), kBackground));
}

uint16_t LiveViewing::loseSite() {
    std::optional<RecorderSimulator> recorder(std::in_place, recorderConfig());
    std::optional<LiveStreamer> stream(std::in_place, *recorder, colours(0));
    const uint16_t port = recorder->port();
    start(kLayout16);
    EXPECT_EQ(_site.put(kReconnectable, Variant::boolean(true)), S_OK);
    bind(0, 0, port, 3);
    EXPECT_EQ(_site.call(kConnectLive), S_OK);
    EXPECT_TRUE(tilesShow({{0, colourOf(0, 3)}}, "live-before-recorder-gone"));
    stream.reset();
    recorder.reset();
    EXPECT_TRUE(pumpUntil([&] { return !firedOf(kLiveDisconnected).empty(); }));
    return port;
}

// Sixteen cameras playing; the recorder closes the link, then resets it: each time the host hears of the
// loss once, while the tiles show the site connecting, and the site comes back.
TEST_F(LiveViewing, ALostLinkIsToldOnceAndComesBackWhenReconnectable) {
    RecorderConfig config = recorderConfig();
    config.cameraCount = 16;
    RecorderSimulator recorder(config);
    LiveStreamer stream(recorder, colours(0));
    start(kLayout16);
    ASSERT_EQ(_site.put(kReconnectable, Variant::boolean(true)), S_OK);
    std::map<int32_t, uint32_t> expected;
    for (int16_t tile = 0; tile < 16; ++tile) {
        bind(tile, 0, recorder.port(), tile);
        expected[tile] = colourOf(0, tile);
    }
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(tilesShow(expected, "live-before-link-drop"));
    struct Cut {
        const char* name;
        void (RecorderConnection::*cut)();
        int64_t reason;
    };
    const Cut cuts[] = {{"close", &RecorderConnection::close, 2}, {"reset", &RecorderConnection::reset, 9}};
    size_t connections = 1;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        RecorderConnection* connection = recorder.connection(connections - 1);
        ASSERT_NE(connection, nullptr);
        (connection->*cut.cut)();
        ++connections;
        ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == connections; }));
        ASSERT_EQ(firedOf(kLiveDisconnected).size(), connections - 1);
        const Fired lost = firedOf(kLiveDisconnected).back();
        EXPECT_EQ(lost.texts, (std::vector<std::wstring>{L"Front", L"127.0.0.1", kSiteIds[0]}));
        EXPECT_EQ(lost.numbers, (std::vector<int64_t>{100, cut.reason, 0}));
        EXPECT_TRUE(lost.connecting);
        EXPECT_EQ(recorder.connectionCount(), connections);
        EXPECT_TRUE(tilesShow(expected, std::string("live-after-link-") + cut.name));
    }
}

TEST_F(LiveViewing, ALostLinkIsReportedWhenNotReconnectable) {
    dropLink(false);
    EXPECT_FALSE(firedOf(kLiveDisconnected)[0].connecting);
}

// First connections that never log in, with reconnection on: a port where nothing listens, a peer that
// closes at once and a recorder that never answers the login (once its bound has passed on the tick clock)
// are each told with their reason, the tiles leave their connecting state, and none is asked again.
TEST_F(LiveViewing, AFirstConnectionThatNeverLogsInIsToldAndNotAskedAgain) {
    DebugCapture capture;
    OffsetTickClock clock;
    RawPeer closing(true);
    RecorderConfig unanswering = recorderConfig();
    unanswering.answerLogin = false;
    RecorderSimulator silent(unanswering);
    start(kLayout16);
    ASSERT_EQ(_site.put(kReconnectable, Variant::boolean(true)), S_OK);
    bind(0, 0, closedPort(), 0);
    bind(1, 1, closing.port(), 0);
    bind(2, 2, silent.port(), 0);
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 2; }));
    ASSERT_TRUE(pumpUntil([&] {
        return silent.connectionCount() == 1 && silent.connection(0)->receivedCount(COMMON_MESSAGE_REQUEST_LOGIN) == 1;
    }));
    EXPECT_TRUE(connecting(2));
    clock.advance(SessionAliveChecker::kLoginBoundMs + 1000);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 3; }));
    std::map<std::wstring, std::vector<int64_t>> told;
    for (const Fired& each : firedOf(kLiveDisconnected)) told[each.texts[0]] = each.numbers;
    EXPECT_EQ(told[L"Front"], (std::vector<int64_t>{100, 8, 0}));
    // The peer's close meets the client's hello: closed, or reset when the hello was still unread.
    ASSERT_EQ(told[L"Back"].size(), 3u);
    EXPECT_TRUE(told[L"Back"][1] == 2 || told[L"Back"][1] == 9) << told[L"Back"][1];
    EXPECT_EQ(told[L"Back"][0], 101);
    EXPECT_EQ(told[L"Mute"], (std::vector<int64_t>{102, 13, 0}));
    EXPECT_FALSE(connecting(0));
    EXPECT_FALSE(connecting(1));
    EXPECT_FALSE(connecting(2));
    shown("live-first-connection-failed");
    // Longer than the pause between the attempts for a lost site: none comes.
    pumpFor(LiveReconnection::kPause + 1000);
    EXPECT_EQ(closing.accepts().size(), 1u);
    EXPECT_EQ(silent.connectionCount(), 1u);
    EXPECT_EQ(attemptsIn(capture.writes()), 3u);
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 3u);
}

// A lost site whose recorder comes back taking the connection and never answering the login: each attempt
// ends once the login's bound has passed, untold, and the next follows while the tile shows it connecting.
TEST_F(LiveViewing, ALostSiteWhoseLoginIsNeverAnsweredIsAskedAgain) {
    OffsetTickClock clock;
    const uint16_t port = loseSite();
    RecorderConfig unanswering = recorderConfig();
    unanswering.answerLogin = false;
    RecorderSimulator silent(unanswering, port);
    for (size_t attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(pumpUntil([&] {
            return silent.connectionCount() > attempt &&
                   silent.connection(attempt)->receivedCount(COMMON_MESSAGE_REQUEST_LOGIN) == 1;
        }));
        EXPECT_TRUE(connecting(0));
        clock.advance(SessionAliveChecker::kLoginBoundMs + 1000);
        ASSERT_TRUE(pumpUntil([&] { return silent.connection(attempt)->peerClosed(); }));
    }
    ASSERT_TRUE(pumpUntil([&] { return silent.connectionCount() == 3; }));
    EXPECT_TRUE(connecting(0));
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 1u) << "the failed attempts are not told";
}

// The recorder goes away: its tile shows the site connecting while the attempts, refused, come at a steady
// pace. It starts again and the pictures come back; it goes away again and comes back refusing the
// account: that is told and the site is left.
TEST_F(LiveViewing, ALostSiteIsAskedAgainAtASteadyPaceUntilItAnswers) {
    DebugCapture capture;
    const uint16_t port = loseSite();
    const Fired lost = firedOf(kLiveDisconnected)[0];
    EXPECT_EQ(lost.numbers, (std::vector<int64_t>{100, 2, 0}));
    EXPECT_TRUE(lost.connecting);
    // The moments the first three attempts ended: two seconds apart, however loaded the machine is.
    const size_t first = attemptsIn(capture.writes());
    std::vector<uint32_t> ended;
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (attemptsIn(capture.writes()) - first > ended.size()) ended.push_back(platform::sys::getTickCount());
            return ended.size() == 3;
        },
        20000));
    for (size_t i = 1; i < ended.size(); ++i) {
        EXPECT_GE(platform::sys::ticksSince(ended[i - 1], ended[i]), 1500u) << i;
    }
    EXPECT_TRUE(connecting(0));
    shown("live-reconnecting");
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 1u) << "the failed attempts are not told";

    // Back, with pictures of other colours. An attempt that meets it before it is ready is refused, not
    // taken and left without pictures.
    {
        RecorderSimulator recorder(recorderConfig(), port, 0x7F000001, RecorderSimulator::Start::Later);
        const size_t before = attemptsIn(capture.writes());
        ASSERT_TRUE(pumpUntil([&] { return attemptsIn(capture.writes()) > before; }));
        EXPECT_EQ(recorder.connectionCount(), 0u);
        LiveStreamer stream(recorder, colours(1));
        recorder.listen();
        ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 2; }));
        EXPECT_TRUE(tilesShow({{0, colourOf(1, 3)}}, "live-answered-again"));
        EXPECT_EQ(firedOf(kLiveDisconnected).size(), 1u);
    }
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 2; }));
    RecorderConfig refusing = recorderConfig();
    refusing.forcedLoginResult = 4;
    RecorderSimulator recorder(refusing, port);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 3; }));
    EXPECT_EQ(firedOf(kLiveDisconnected)[2].numbers, (std::vector<int64_t>{100, 21, 0}));
    EXPECT_FALSE(firedOf(kLiveDisconnected)[2].connecting);
    EXPECT_EQ(recorder.connectionCount(), 1u);
    EXPECT_FALSE(connecting(0));
}

// A site known by its host name loses its link, and the name stops resolving while the network is away:
// the attempts go on at the usual pace, each finding no address; once the name resolves again and the
// recorder answers, the pictures come back.
TEST_F(LiveViewing, ALostSiteWhoseNameStopsResolvingIsAskedAgainUntilItResolves) {
    TestHostName name("front.recorder.test");
    std::optional<RecorderSimulator> recorder(std::in_place, recorderConfig());
    std::optional<LiveStreamer> stream(std::in_place, *recorder, colours(0));
    const uint16_t port = recorder->port();
    start(kLayout16);
    ASSERT_EQ(_site.put(kReconnectable, Variant::boolean(true)), S_OK);
    bind(0, 0, port, 3, L"front.recorder.test");
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(tilesShow({{0, colourOf(0, 3)}}, "live-by-name"));
    name.setResolving(false);
    stream.reset();
    recorder.reset();
    ASSERT_TRUE(pumpUntil([&] { return !firedOf(kLiveDisconnected).empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return name.failedLookups().size() >= 3; }, 20000));
    const std::vector<uint32_t> failed = name.failedLookups();
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GE(platform::sys::ticksSince(failed[i - 1], failed[i]), 1500u) << i;
    }
    EXPECT_TRUE(connecting(0));
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 1u) << "the failed attempts are not told";

    RecorderSimulator back(recorderConfig(), port, 0x7F000001, RecorderSimulator::Start::Later);
    LiveStreamer again(back, colours(1));
    back.listen();
    name.setResolving(true);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 2; }));
    EXPECT_TRUE(tilesShow({{0, colourOf(1, 3)}}, "live-by-name-again"));
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 1u);
}

// Closing a lost site ends it as a close would: told, not asked again; while its next attempt waits for its
// turn, at the moment the client has seen an attempt end that the window has not heard of yet, and while
// the host hears of the loss.
void LiveViewing::closeLostSite(Closed when) {
    DebugCapture capture;
    if (when == Closed::AsTheLossIsTold) {
        _onFired = [this](const Fired& fired) {
            if (fired.id == kLiveDisconnected && fired.numbers[1] == 2) {
                const std::vector<Variant> at = {Variant::i2(0), Variant::boolean(false), Variant::ui4(0)};
                EXPECT_EQ(_site.call(kDisconnectLive, at), S_OK);
            }
        };
    }
    const uint16_t port = loseSite();
    if (when == Closed::AsAnAttemptEndsUnheard) {
        ASSERT_TRUE(pumpUntilAnAttemptEndsUnheard(capture, port));
    } else if (when == Closed::WhileTheNextAttemptWaits) {
        const size_t writes = capture.writes().size();
        ASSERT_TRUE(pumpUntil([&] { return attemptsIn(capture.writes(), writes) >= 1; }));
    }
    if (when != Closed::AsTheLossIsTold) {
        Variant done;
        ASSERT_EQ(
            _site.call(kDisconnectLive, {Variant::i2(0), Variant::boolean(true), Variant::ui4(1000)}, &done),
            S_OK);
        EXPECT_EQ(done.boolVal, VARIANT_TRUE);
    }
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveDisconnected).size() == 2; }));
    EXPECT_EQ(firedOf(kLiveDisconnected)[1].numbers, (std::vector<int64_t>{100, 14, 0}));
    EXPECT_FALSE(firedOf(kLiveDisconnected)[1].connecting);
    EXPECT_FALSE(connecting(0));
    const size_t closed = capture.writes().size();
    pumpFor(3000);
    EXPECT_EQ(attemptsIn(capture.writes(), closed), 0u);
    EXPECT_EQ(firedOf(kLiveDisconnected).size(), 2u);
}

bool LiveViewing::pumpUntilAnAttemptEndsUnheard(DebugCapture& capture, uint16_t port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ended = false;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 4) == 0 && pumpUntil([&] {
            pollfd waiting{listener, POLLIN, 0};
            return ::poll(&waiting, 1, 0) > 0;
        })) {
        // From here on the window runs no message: the attempt's end waits in its queue.
        const size_t before = attemptsIn(capture.writes());
        ::close(::accept(listener, nullptr, nullptr));
        const uint32_t start = platform::sys::getTickCount();
        while (!(ended = attemptsIn(capture.writes()) != before) &&
               platform::sys::ticksSince(start, platform::sys::getTickCount()) < 20000) {
            std::this_thread::yield();
        }
    }
    ::close(listener);
    return ended;
}

TEST_F(LiveViewing, AClosedSiteIsNotAskedAgain) {
    closeLostSite(Closed::WhileTheNextAttemptWaits);
}

TEST_F(LiveViewing, ASiteClosedAsAnAttemptEndsIsNotAskedAgain) {
    closeLostSite(Closed::AsAnAttemptEndsUnheard);
}

TEST_F(LiveViewing, ASiteClosedAsItsLossIsToldIsNotAskedAgain) {
    closeLostSite(Closed::AsTheLossIsTold);
}

TEST_F(LiveViewing, TheWindowThreadAnswersWhileAPeerIsSilentOrATilePaces) {
    RawPeer silent(false);
    RecorderSimulator recorder(recorderConfig());
    LiveStreamer::Options slow = colours(0);
    slow.stampStep = 1000;  // a second apart: the single tile holds each picture up to a second
    LiveStreamer stream(recorder, slow);
    RecorderSimulator other(recorderConfig());
    LiveStreamer otherStream(other, colours(1));
    start(kLayout1);
    bind(0, 0, recorder.port(), 1);
    bind(1, 2, silent.port(), 0);
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    // From the login on, while the tile holds its pictures.
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 1; }));
    Prober prober(_host.getSafeHwnd());
    pumpFor(1500);

    // The silent peer's session never logs in; a waited close of it ends within its time.
    Variant done;
    const uint32_t before = platform::sys::getTickCount();
    ASSERT_EQ(_site.call(kDisconnectLive, {Variant::i2(1), Variant::boolean(true), Variant::ui4(800)}, &done), S_OK);
    EXPECT_LE(platform::sys::ticksSince(before, platform::sys::getTickCount()), 900u);

    // A camera of another recorder dropped onto the pacing tile: the old session closes, a new one opens.
    ComPtr<IDispatch> connection = newInfoObject(u"Zirovezo.ComConnectionInfo");
    ComPtr<IDispatch> camera = newInfoObject(u"Zirovezo.ComCameraInfo");
    ASSERT_TRUE(connection && camera);
    const std::vector<std::pair<DISPID, Variant>> fields = {
        {1, Variant::i2(0)}, {2, Variant::text(L"Back")}, {3, Variant::text(L"127.0.0.1")},
        {4, Variant::i2(static_cast<int16_t>(other.port()))}, {5, Variant::text(L"admin")}, {6, Variant::text(kPassword)},
        {7, Variant::i2(0)}, {8, Variant::i2(6)}, {9, Variant::text(kSiteIds[1])}, {10, Variant::ui4(101)}};
    for (const auto& [id, value] : fields) ASSERT_EQ(invokeByDispid(connection.get(), id, DISPATCH_PROPERTYPUT, {value}), S_OK);
    ASSERT_EQ(invokeByDispid(camera.get(), 1, DISPATCH_PROPERTYPUT, {Variant::text(L"Dock")}), S_OK);
    ASSERT_EQ(_site.call(kLiveCameraDragDropped, {Variant::dispatch(connection.get()), Variant::dispatch(camera.get())}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 2; }));
    EXPECT_EQ(firedOf(kLiveConnected)[1].texts[0], L"Back");
    EXPECT_EQ(firedOf(kLiveConnected)[1].numbers, (std::vector<int64_t>{101, 1 << 6}));
    EXPECT_TRUE(recorder.connection(0)->waitForPeerClose());
    EXPECT_TRUE(otherStream.waitForVideoMask(0, 1u << 6));
    pumpFor(1000);
    EXPECT_GT(_host.answered, 20u);
    EXPECT_LT(_host.longest, 500u);
}

TEST_F(LiveViewing, RecordsOfTheRecorderBecomeEventsAndStatus) {
    RecorderConfig config = recorderConfig();
    config.switches = {27, 31};
    RecorderSimulator recorder(config);
    recorder.setPacketHandler(liverecorder::handler());
    start(kLayout16);
    bind(0, 0, recorder.port(), 1);
    bind(4, 0, recorder.port(), 2);
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 1; }));
    EXPECT_EQ(firedOf(kLiveConnected)[0].numbers, (std::vector<int64_t>{100, 0x6}));
    ASSERT_TRUE(pumpUntil([&] { return !firedOf(kLiveSyncOptionsReceived).empty(); }));
    EXPECT_EQ(firedOf(kLiveSyncOptionsReceived)[0].numbers, (std::vector<int64_t>{0x88000000}));
    RecorderConnection& connection = *recorder.connection(0);
    const std::vector<std::wstring> triple = {L"Front", L"127.0.0.1", kSiteIds[0]};

    struct Case {
        const char* what;
        uint16_t packet;
        WireBytes body;
        DISPID event;  // 0: none
        std::vector<std::wstring> texts;
        std::vector<int64_t> numbers;
    };
    const Case cases[] = {
        {"title", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(2).u8(1).field("Gate", 32), kLiveCameraTitleReceived,
         {L"Gate"}, {1}},
        {"video loss", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(3).u8(2).u8(3), kLiveCameraStatusReceived, {}, {2, 2}},
        {"covert", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(4).u8(1).u8(3), kLiveCameraCovertReceived, {}, {1, 2}},
        {"ptz", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(5).u8(1).boolean(true).u32(0).u32(9).field("P", 32),
         kLiveCameraPtzAvailableReceived, {}, {1, 1, 9}},
        {"voice", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(6).u8(2).boolean(true), kLiveCameraVoiceAvailableReceived,
         {}, {2, 1}},
        {"colour", LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(7).u8(1).u32(0), 0, {}, {}},
        {"motion", LIVE_MESSAGE_EVENT, WireBytes().u8(2).append(liverecorder::maskEvent(0x5)), 0, {}, {}},
        {"sabotage", LIVE_MESSAGE_EVENT, WireBytes().u8(9).append(liverecorder::maskEvent(0x40)), 0, {}, {}},
        {"alarm on", LIVE_MESSAGE_ALARM, WireBytes().u8(1).u8(3).boolean(false).boolean(true).boolean(false).field("A", 32),
         0, {}, {}},
        {"presets", LIVE_MESSAGE_PTZ, WireBytes().u8(4).u8(2).u8(2).field("Door", 16).field("Yard", 16), 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = _fired.size();
        liverecorder::sendPacket(connection, c.packet, c.body);
        if (c.event == 0) {
            pumpFor(300);
            EXPECT_EQ(_fired.size(), before);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return _fired.size() > before; }));
        const Fired& fired = _fired.back();
        EXPECT_EQ(fired.id, c.event);
        std::vector<std::wstring> texts = triple;
        texts.insert(texts.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(fired.texts, texts);
        EXPECT_EQ(fired.numbers, c.numbers);
    }

    // The tiles carry what the records said.
    Variant title;
    BSTR shownTitle = nullptr;
    ASSERT_EQ(_site.call(kGetLiveSiteInfo, {Variant::i2(0), Variant::byRef(VT_BSTR, nullptr), Variant::byRef(VT_BSTR, nullptr),
                                            Variant::byRef(VT_I2, nullptr), Variant::byRef(VT_I2, nullptr),
                                            Variant::byRef(VT_BSTR, &shownTitle), Variant::byRef(VT_BSTR, nullptr)}),
              S_OK);
    EXPECT_EQ(bstrText(shownTitle), L"Gate");
    SysFreeString(shownTitle);
    Variant ptz;
    Variant voice;
    ASSERT_EQ(_site.call(kPtzAvailable, {Variant::i2(0)}, &ptz), S_OK);
    ASSERT_EQ(_site.call(kVoiceAvailable, {Variant::i2(4)}, &voice), S_OK);
    EXPECT_EQ(ptz.boolVal, VARIANT_TRUE);
    EXPECT_EQ(voice.boolVal, VARIANT_TRUE);
    SAFEARRAY* labels = SafeArrayCreateVector(VT_BSTR, 0, 3);
    Variant holder = Variant::array(VT_BSTR, labels);
    ASSERT_EQ(_site.call(kGetLivePtzPresetLabels, {Variant::i2(4), Variant::byRef(VT_VARIANT, &holder)}), S_OK);
    std::vector<std::wstring> names;
    for (int32_t i = 0; i < 3; ++i) {
        BSTR name = nullptr;
        SafeArrayGetElement(labels, &i, &name);
        names.push_back(bstrText(name));
        SysFreeString(name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Door", L"Yard", L""}));

    // The status the host reads through its own status object.
    ComPtr<IDispatch> status = newInfoObject(u"Zirovezo.ComDvrStatus");
    ASSERT_TRUE(status);
    ASSERT_EQ(_site.call(kGetLiveDvrStatus, {Variant::i2(4), Variant::dispatch(status.get())}), S_OK);
    EXPECT_EQ(property(status.get(), 7).ulVal, 0x4u);   // video loss of camera 2
    EXPECT_EQ(property(status.get(), 8).ulVal, 0x5u);   // motion
    EXPECT_EQ(property(status.get(), 14).ulVal, 0x8u);  // alarm output 3
    EXPECT_EQ(property(status.get(), 16).ulVal, 0x40u); // sabotage

    // The camera record: one info object per camera, titles on the tiles.
    liverecorder::sendPacket(connection, LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(1).append(liverecorder::cameraInfo(3, false)));
    ASSERT_TRUE(pumpUntil([&] { return !firedOf(kLiveCameraInfoReceived).empty(); }));
    const Fired info = firedOf(kLiveCameraInfoReceived)[0];
    ASSERT_EQ(info.objects.size(), 3u);
    EXPECT_EQ(bstrText(property(info.objects[2].get(), 1).bstrVal), L"CAM 2");
    EXPECT_EQ(property(info.objects[2].get(), 2).lVal, 1);  // active
    EXPECT_EQ(property(info.objects[1].get(), 5).boolVal, VARIANT_TRUE);  // voice on odd cameras

    // Text-in and data frames follow the selected tile (0, camera 1).
    liverecorder::sendTextIn(connection, 2, "unseen");
    liverecorder::sendTextIn(connection, 1, std::string("ITEM 1 2.50") + std::string(80, '.'));
    ASSERT_TRUE(pumpUntil([&] { return !firedOf(kLiveTextInReceived).empty(); }));
    const Fired textIn = firedOf(kLiveTextInReceived)[0];
    ASSERT_EQ(textIn.texts.size(), 4u);
    EXPECT_EQ(textIn.texts[3], L"ITEM 1 2.50" + std::wstring(52, L'.'));
    std::vector<uint8_t> data(96, 0);
    const std::string gps = "$GPRMC,1";
    std::copy(gps.begin(), gps.end(), data.begin() + 12);
    liverecorder::sendData(connection, 1, std::vector<uint8_t>(40, 0));  // shorter than its record
    liverecorder::sendData(connection, 1, data);
    ASSERT_TRUE(pumpUntil([&] { return !firedOf(kLiveDataReceived).empty(); }));
    pumpFor(200);
    ASSERT_EQ(firedOf(kLiveDataReceived).size(), 1u);
    EXPECT_EQ(firedOf(kLiveDataReceived)[0].texts.back(), L"$GPRMC,1");
    EXPECT_EQ(firedOf(kLiveTextInReceived).size(), 1u);
}

// The decoder library's complaints about broken streams, counted while the counter lives.
class DecoderComplaints {
public:
    DecoderComplaints() {
        _count = 0;
        av_log_set_callback(&DecoderComplaints::note);
    }
    ~DecoderComplaints() { av_log_set_callback(av_log_default_callback); }
    int count() const { return _count; }

private:
    static void note(void* object, int level, const char* format, va_list arguments) {
        if (level <= AV_LOG_ERROR) ++_count;
        av_log_default_callback(object, level, format, arguments);
    }
    static inline std::atomic<int> _count{0};
};

// Two cameras whose frames come as fast as the link takes them keep the queues of both tiles full. After
// each exchange of the tiles, frames of each camera still come on the thread of its former tile while the
// new ones come on the other: each tile's decoder still gets its own camera's frames one at a time and in
// order, so no stream breaks and each tile ends on its camera. After the first exchanges the first decode
// is held until another delivery reaches the same decoder: the other thread, done with its queue, comes
// to that tile, and must wait for the held one instead of decoding beside it.
TEST_F(LiveViewing, ExchangesWhileFramesQueueKeepEveryDecoderOnOneStream) {
    RecorderSimulator front(recorderConfig());
    LiveStreamer::Options options = colours(0);
    options.paced = false;
    LiveStreamer stream(front, options);
    start(kLayout16);
    ASSERT_EQ(_site.put(kDragDroppable, Variant::boolean(true)), S_OK);
    std::map<int32_t, uint32_t> expected;
    for (int16_t tile = 0; tile < 2; ++tile) {
        bind(tile, 0, front.port(), tile);
        expected[tile] = colourOf(0, tile);
    }
    ASSERT_EQ(_site.call(kConnectLive), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return firedOf(kLiveConnected).size() == 1; }));
    ASSERT_TRUE(tilesShow(expected, "live-exchanges-before"));
    const DecoderComplaints complaints;
    DecodeWatch decodes;
    QWidget* control = platform::ui::CWnd::fromHandle(_site.window())->widget();
    const QPoint first(40, 30), second(120, 30);
    for (int exchange = 0; exchange < 12; ++exchange) {
        SCOPED_TRACE(exchange);
        QTest::mousePress(control, Qt::LeftButton, {}, first);
        QTest::mouseMove(control, (first + second) / 2);
        QTest::mouseMove(control, second);
        QTest::mouseRelease(control, Qt::LeftButton, {}, second);
        if (exchange < 3) {
            decodes.holdNext(std::chrono::milliseconds(3000));
            ASSERT_TRUE(pumpUntil([&] { return decodes.released(); }));
        }
        std::swap(expected[0], expected[1]);
        ASSERT_TRUE(tilesShow(expected, "live-exchanges"));
    }
    EXPECT_EQ(decodes.overlaps(), 0) << "two deliveries decoded on one tile's decoder at once";
    EXPECT_EQ(complaints.count(), 0) << "a decoder met frames of another stream";
    EXPECT_EQ(front.connectionCount(), 1u);
}

} // namespace

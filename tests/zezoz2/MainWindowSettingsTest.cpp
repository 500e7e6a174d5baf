// The real application's main window as the settings store's listener: the stored settings read back from
// the viewer control, properties written only when their value changed, the sequence keeping reconnection
// off, and message 101 to the notification program's window on every call.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/com/Variant.h"
#include "platform/ui/WindowChannel.h"
#include "uikit/AppConstants.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {
constexpr DISPID kDateFormat = 0x2;
constexpr DISPID kTimeFormat = 0x3;
constexpr DISPID kAlphaBlending = 0x4;
constexpr DISPID kAudioVolume = 0x10;
constexpr DISPID kAudioMuted = 0x11;
constexpr DISPID kAspectRatio = 0x13;
constexpr DISPID kReconnectable = 0x15;

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

int32_t intOf(const Variant& value) {
    switch (value.vt) {
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_BOOL: return value.boolVal != 0 ? 1 : 0;
    default: return -1000;
    }
}

int32_t property(DISPID id) {
    return intOf(mainWindow().control().getProperty(id));
}

// Writes the settings and tells the listeners of the group, as a page does.
void store(const std::vector<std::pair<const char*, int32_t>>& values, int32_t group) {
    SetupBatch batch(*Setup::getInstance());
    for (const auto& [key, value] : values) {
        batch.database().setInt(key, value);
    }
    batch.commit(group);
}

// A listener in place of the notification program's window: it takes each request of the window channel
// on a thread of its own and answers it, keeping the message and lParam.
class ChannelPeer {
public:
    explicit ChannelPeer(const std::wstring& className) {
        _listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = platform::ui::WindowChannel::pathOf(className);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        unlink(path.c_str());
        EXPECT_EQ(bind(_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(_listener, 4), 0);
        _path = path;
        _thread = std::thread([this] { serve(); });
    }
    ~ChannelPeer() {
        shutdown(_listener, SHUT_RDWR);
        _thread.join();
        close(_listener);
        unlink(_path.c_str());
    }
    // The (message, lParam) pairs received so far.
    std::vector<std::pair<uint32_t, int64_t>> received() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

private:
    void serve() {
        for (;;) {
            const int client = accept(_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            uint8_t request[24];
            size_t got = 0;
            for (ssize_t n; got < sizeof request && (n = recv(client, request + got, sizeof request - got, 0)) > 0;) {
                got += static_cast<size_t>(n);
            }
            if (got == sizeof request) {
                uint32_t message = 0;
                int64_t lParam = 0;
                for (int i = 3; i >= 0; --i) {
                    message = (message << 8) | request[4 + i];
                }
                for (int i = 7; i >= 0; --i) {
                    lParam = static_cast<int64_t>((static_cast<uint64_t>(lParam) << 8) | request[16 + i]);
                }
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _received.emplace_back(message, lParam);
                }
                const uint8_t reply[8] = {};
                send(client, reply, sizeof reply, MSG_NOSIGNAL);
            }
            close(client);
        }
    }

    int _listener = -1;
    std::string _path;
    std::thread _thread;
    std::mutex _mutex;
    std::vector<std::pair<uint32_t, int64_t>> _received;
};

class MainWindowSettingsTest : public ProgramFixture {
protected:
    void runLoggedIn(std::function<void()> check) {
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [check] {
            check();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }
};

TEST_F(MainWindowSettingsTest, AFreshStoreReachesTheControlAtStart) {
    runLoggedIn([] {
        EXPECT_EQ(property(kAudioMuted), 0);
        EXPECT_EQ(property(kAudioVolume), 50);
        EXPECT_EQ(property(kReconnectable), 1);
        EXPECT_EQ(property(kAlphaBlending), 204);
        EXPECT_EQ(property(kAspectRatio), 1);
        EXPECT_EQ(property(kDateFormat), 0);
        EXPECT_EQ(property(kTimeFormat), 3);
        const AppliedSettings& applied = mainWindow().appliedSettings();
        EXPECT_EQ(applied.dateTimeFontSize, 12);
        EXPECT_EQ(applied.dateTimePosition, 4);
        EXPECT_EQ(applied.osdVisibilityMask, -1);
        EXPECT_EQ(applied.eventPopupTime, 10000u);
    });
}

// The formats and positions as the control takes them; values outside their limits as their defaults.
TEST_F(MainWindowSettingsTest, FormatsAndPositionsMapOntoTheControlsValues) {
    runLoggedIn([] {
        const struct {
            int32_t date, time, alpha;
            int32_t dateShown, timeShown, alphaShown;
        } cases[] = {
            {5, 0, 1, 5, 3, 204}, {8, 1, 0, 8, 1, 255}, {9, 2, 1, 0, 3, 204}, {-1, 1, 0, 0, 1, 255},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.date);
            store({{kSetupDateFormat, c.date}, {kSetupTimeFormat, c.time}, {kSetupAlphaBlending, c.alpha}},
                  kSetupGroupDisplay);
            EXPECT_EQ(property(kDateFormat), c.dateShown);
            EXPECT_EQ(property(kTimeFormat), c.timeShown);
            EXPECT_EQ(property(kAlphaBlending), c.alphaShown);
            EXPECT_EQ(AppConstants::getInstance()->getDateFormatId(), c.dateShown);
        }
        const int32_t alignments[][2] = {{0, 17}, {1, 18}, {2, 20}, {3, 65}, {4, 66}, {5, 68}, {6, 66}, {7, 66}, {-1, 66}};
        for (const auto& [position, alignment] : alignments) {
            EXPECT_EQ(Zezoz2Dlg::dateTimeAlignment(position), alignment) << position;
        }
        // A stored position outside its limits is applied as the default, centre bottom.
        store({{kSetupDateTimePosition, 7}, {kSetupDateTimeFontSize, 20}}, kSetupGroupDisplay);
        EXPECT_EQ(mainWindow().appliedSettings().dateTimePosition, 4);
        EXPECT_EQ(mainWindow().appliedSettings().dateTimeFontSize, 20);
    });
}

// A property is written only when its value changed: markers set on the control beforehand stay, while the
// alpha and the formats are written at every display call.
TEST_F(MainWindowSettingsTest, OnlyChangedPropertiesAreWritten) {
    runLoggedIn([] {
        Zezoz2Dlg& window = mainWindow();
        window.control().setProperty(kAspectRatio, Variant::boolean(false));
        window.control().setProperty(kAlphaBlending, Variant::i2(17));
        window.control().setProperty(kDateFormat, Variant::i4(7));
        window.control().setProperty(kReconnectable, Variant::boolean(false));
        store({{kSetupTreeFontSize, 2}}, kSetupGroupDisplay);
        EXPECT_EQ(property(kAspectRatio), 0);
        EXPECT_EQ(property(kAlphaBlending), 204);
        EXPECT_EQ(property(kDateFormat), 0);
        EXPECT_EQ(window.appliedSettings().treeFontStep, 2);
        store({}, kSetupGroupSystem);
        EXPECT_EQ(property(kReconnectable), 0);
        store({{kSetupAspectRatio, 0}}, kSetupGroupDisplay);
        store({{kSetupAspectRatio, 1}}, kSetupGroupDisplay);
        EXPECT_EQ(property(kAspectRatio), 1);
    });
}

// A running sequence keeps reconnection off; its stop applies the stored value. Without any sequence a
// running one stops and the button is disabled.
TEST_F(MainWindowSettingsTest, ARunningSequenceKeepsReconnectionOff) {
    runLoggedIn([] {
        Zezoz2Dlg& window = mainWindow();
        store({{kSetupLiveReconnectable, 0}}, kSetupGroupSystem);
        EXPECT_EQ(property(kReconnectable), 0);
        window.startSequence();
        store({{kSetupLiveReconnectable, 1}}, kSetupGroupSystem);
        EXPECT_EQ(property(kReconnectable), 0);
        window.stopSequence();
        EXPECT_EQ(property(kReconnectable), 1);

        window.startSequence();
        store({{kSetupLiveReconnectable, 0}}, kSetupGroupSystem);
        EXPECT_EQ(property(kReconnectable), 0);
        // The last sequence gone while it runs.
        Setup::getInstance()->notifyListeners(kSetupGroupSequence);
        EXPECT_FALSE(window.isSequenceRunning());
        EXPECT_FALSE(window.button(4143)->isWindowEnabled());
        EXPECT_EQ(property(kReconnectable), 0);
    });
}

// Every call reaches the notification program's window with its flags, 0 included; rights changes make
// the setup menu follow.
TEST_F(MainWindowSettingsTest, EveryCallSendsMessage101AndRightsReachTheMenu) {
    ChannelPeer peer(L"QuvelCallback2");
    std::vector<std::pair<uint32_t, int64_t>> received;
    bool setupEnabledBefore = false, setupEnabledAfter = true, remoteEnabledAfter = true, liveEnabledAfter = true;
    runLoggedIn([&] {
        Zezoz2Dlg& window = mainWindow();
        setupEnabledBefore = !(window.setupPopupMenu().findItem(0, false)->flags & PopupMenuItem::kDisabled);
        window.onSetupChanged(0);
        window.onSetupChanged(kSetupGroupDisplay);
        Authorizer::getInstance()->user().setAuthority(0x10000);
        window.onSetupChanged(kSetupGroupUserRights);
        setupEnabledAfter = !(window.setupPopupMenu().findItem(0, false)->flags & PopupMenuItem::kDisabled);
        remoteEnabledAfter = !(window.setupPopupMenu().findItem(1, false)->flags & PopupMenuItem::kDisabled);
        liveEnabledAfter = window.button(4104)->isWindowEnabled();
        received = peer.received();
    });
    // The start-up's -1, then the three calls of the test.
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received.front(), (std::pair<uint32_t, int64_t>{101, -1}));
    const std::vector<std::pair<uint32_t, int64_t>> last(received.end() - 3, received.end());
    EXPECT_EQ(last, (std::vector<std::pair<uint32_t, int64_t>>{{101, 0}, {101, 2}, {101, 8}}));
    EXPECT_TRUE(setupEnabledBefore);
    EXPECT_FALSE(setupEnabledAfter);
    EXPECT_FALSE(remoteEnabledAfter);
    EXPECT_FALSE(liveEnabledAfter);
}
} // namespace

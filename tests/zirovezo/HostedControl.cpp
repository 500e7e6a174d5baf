/*
 * Runs the control in a popup window so that a test can drive it through dispatch ids and watch
 * its events. The constructor registers the library, creates the control, hooks up the events and
 * makes the init call. From then on call, put and get go straight to the site. Each hooked event
 * is appended to _fired, which fired, last and waitFor read. Waiting goes through pumpUntil, which
 * keeps the message queue moving on the calling thread.
 */
#include "HostedControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/wait.h>
#include <thread>

#include "platform/com/Bstr.h"
#include "platform/ui/Window.h"

using platform::com::ControlSite;
using platform::com::Variant;

namespace {

constexpr DISPID kInit = 0x100;
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
constexpr DISPID kLiveConnected = 0x10;

// VARIANT_TRUE comes out as -1, while a VT_UI4 of 0xFFFFFFFF stays 4294967295 because it is
// widened unsigned.
int64_t numberOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_I2:
    case VT_BOOL: return value.iVal;
    case VT_UI4: return value.ulVal;
    case VT_UI8: return static_cast<int64_t>(value.ullVal);
    case VT_I8: return value.llVal;
    default: return value.lVal;
    }
}

} // namespace

HostedControl::HostedControl(const std::vector<DISPID>& events, const std::function<void()>& beforeInit) {
    // The child process started by regsvr inherits the environment, so the variable has to be set
    // first.
    setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
    EXPECT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
    EXPECT_TRUE(_host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                             platform::gfx::CRect(0, 0, 320, 240), nullptr, 0));
    EXPECT_EQ(_site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")), S_OK);
    std::vector<DISPID> all = events;
    // connectLive counts this event, so it is hooked whether or not the test asked for it.
    all.push_back(kLiveConnected);
    for (DISPID id : all) {
        _site.onEvent(id, [this, id](const ControlSite::EventArgs& args) {
            Fired fired{id, {}};
            for (const VARIANT* arg : args) {
                fired.args.push_back(arg->vt == VT_BSTR ? Arg{platform::com::bstrText(arg->bstrVal), 0}
                                                        : Arg{L"", numberOf(*arg)});
            }
            _fired.push_back(fired);
        });
    }
    // The handlers are in place and advised before the window and the init call, so events raised
    // by either are recorded.
    EXPECT_EQ(_site.advise(), S_OK);
    EXPECT_EQ(_site.createWindow(_host.getSafeHwnd(), 1, 0, 0, 320, 240), S_OK);
    if (beforeInit) beforeInit();
    EXPECT_EQ(call(kInit, {Variant::i2(2)}).boolVal, VARIANT_TRUE);
}

HostedControl::~HostedControl() {
    // Released in the body, while _host and _fired still exist; members are destroyed only after
    // it.
    _site.release();
}

Variant HostedControl::call(DISPID id, const std::vector<Variant>& args) {
    Variant result;
    EXPECT_EQ(_site.call(id, args, &result), S_OK) << std::hex << id;
    return result;
}

void HostedControl::put(DISPID id, const Variant& value) {
    EXPECT_EQ(_site.put(id, value), S_OK) << std::hex << id;
}

Variant HostedControl::get(DISPID id) {
    Variant value;
    EXPECT_EQ(_site.get(id, value), S_OK) << std::hex << id;
    return value;
}

bool HostedControl::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::ui::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The count covers the control's whole life: after one earlier event, a count of 1 is met at once.
bool HostedControl::waitFor(DISPID id, size_t count) {
    return pumpUntil([&] { return fired(id).size() >= count; });
}

std::vector<HostedControl::Fired> HostedControl::fired(DISPID id) const {
    std::vector<Fired> matching;
    for (const Fired& f : _fired) {
        if (f.id == id) matching.push_back(f);
    }
    return matching;
}

std::vector<HostedControl::Arg> HostedControl::last(DISPID id) const {
    const std::vector<Fired> matching = fired(id);
    return matching.empty() ? std::vector<Arg>() : matching.back().args;
}

// Expects one connected event per distinct port, not per tile: tiles on 8016, 8016 and 8017 wait
// for two more events than had come before the connect call.
bool HostedControl::connectLive(const std::vector<LiveTile>& tiles) {
    call(kInitLiveCamera);
    std::set<uint16_t> ports;
    for (const LiveTile& t : tiles) {
        ports.insert(t.port);
        // The port travels as a signed 16-bit value with the same bits, so 40000 is passed as
        // -25536.
        call(kSetLiveCamera, {Variant::i2(t.tile), Variant::text(L"Site " + std::to_wstring(t.port)),
                              Variant::text(L"127.0.0.1"), Variant::i2(static_cast<int16_t>(t.port)),
                              Variant::text(L"admin"), Variant::text(L"1234"), Variant::i2(0), Variant::i2(t.camera),
                              Variant::text(L""), Variant::ui4(7)});
    }
    const size_t before = fired(kLiveConnected).size();
    call(kConnectLive);
    return pumpUntil([&] { return fired(kLiveConnected).size() >= before + ports.size(); });
}

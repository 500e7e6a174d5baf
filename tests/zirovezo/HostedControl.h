#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "TestPictures.h"
#include "platform/com/ControlSite.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TempDir.h"

// Registration by regsvr: its exit status.
inline int regsvr(const std::string& arguments) {
    const int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testpictures::pngPath;

// The full control hosted as the main program hosts it: registered, created by its ProgID, its window in
// a host window and Init run; the events it fires are kept in order.
class HostedControl {
public:
    // An event argument: its text, or its number for any other type.
    struct Arg {
        std::wstring text;
        int64_t number = 0;
    };
    struct Fired {
        DISPID id;
        std::vector<Arg> args;
    };

    // beforeInit runs between the control's creation and its Init.
    explicit HostedControl(const std::vector<DISPID>& events, const std::function<void()>& beforeInit = {});
    ~HostedControl();

    platform::com::ControlSite& site() { return _site; }
    // Calls a method; its result.
    platform::com::Variant call(DISPID id, const std::vector<platform::com::Variant>& args = {});
    void put(DISPID id, const platform::com::Variant& value);
    platform::com::Variant get(DISPID id);

    // Pumps the thread's messages until done answers true; false after the timeout.
    static bool pumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the event has been fired count times.
    bool waitFor(DISPID id, size_t count = 1);
    std::vector<Fired> fired(DISPID id) const;
    // The arguments of the event's last firing.
    std::vector<Arg> last(DISPID id) const;
    void clearFired() { _fired.clear(); }

    // A tile showing a camera of the recorder on 127.0.0.1 at the port ("admin" / "1234").
    struct LiveTile {
        int16_t tile;
        uint16_t port;
        int16_t camera;
    };
    // Fills the live site table, then ConnectLive waits for every recorder's LiveConnected.
    bool connectLive(const std::vector<LiveTile>& tiles);

private:
    TempDir _folder;
    platform::ui::CWnd _host;
    platform::com::ControlSite _site;
    std::vector<Fired> _fired;
};

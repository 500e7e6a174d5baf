/*
 * Prepares the surroundings of one main window and drives it for a test. The constructor turns the
 * XDG folders to a temporary folder and writes a free port into the program folder's setup.db;
 * open() or run() then makes the window on that folder. Both close the window before first, so a
 * fixture holds one window at a time, while the settings of an earlier window stay for the next.
 */
#include "MainWindowFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <QTimer>

#include "appdata/Setup.h"
#include "platform/ui/Window.h"

MainWindowFixture::MainWindowFixture(bool withLanguage) : _folder(withLanguage), _port(freePort()) {
    setenv("XDG_DATA_HOME", _home.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", _home.file("config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", _home.path().c_str(), 1);
    // The event sound plays on OpenAL Soft's device without sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The settings the program finds beside itself on its first start.
    Setup& setup = *Setup::getInstance();
    setup.open(_folder.file("setup.db"));
    {
        SetupBatch batch(setup);
        batch.database().setInt("callback/Port", _port);
        batch.commit(0);
    }
    // Setup is one instance shared with the program, so it lets go of this file before a window
    // starts.
    setup.close();
}

MainWindowFixture::~MainWindowFixture() {
    close();
}

void MainWindowFixture::close() {
    // After run() the handle can already be gone; then only the object is left to free.
    if (_window && _window->getSafeHwnd()) {
        _window->destroyWindow();
    }
    _window.reset();
}

bool MainWindowFixture::open(const CommandLineInfo& switches) {
    _switches = switches;
    close();
    _window = std::make_unique<QuvelCallback2Dlg>(_switches, _folder.path());
    return _window->create(QuvelCallback2Dlg::kTemplateId) && _window->server().isRunning();
}

void MainWindowFixture::run(const CommandLineInfo& switches, std::function<void()> step) {
    close();
    _switches = switches;
    _window = std::make_unique<QuvelCallback2Dlg>(_switches, _folder.path());
    // Queued before run() blocks, so the step is called from the window's own message loop.
    QTimer::singleShot(0, step);
    _window->run();
}

platform::ui::LRESULT MainWindowFixture::send(uint32_t message, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam) {
    return platform::ui::sendMessage(_window->handle(), message, wParam, lParam);
}

void MainWindowFixture::command(uint32_t id) {
    send(platform::ui::WM_COMMAND, platform::ui::makeWParam(static_cast<uint16_t>(id), platform::ui::BN_CLICKED), 0);
}

bool MainWindowFixture::waitForRows(int32_t rows) {
    return pumpUntil([&] { return _window->list().getItemCount() >= rows; });
}

uint16_t MainWindowFixture::freePort() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system chooses one, and getsockname() tells which.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ProgramFolder.h"
#include "platform/ui/Messages.h"
#include "quvelcallback2/CommandLineInfo.h"
#include "quvelcallback2/QuvelCallback2Dlg.h"
#include "support/TempDir.h"

// The main window on a program folder of the test, with the user's folders in a temporary folder and the
// receiver on a free port.
class MainWindowFixture {
public:
    // Without the language, "app.ini" names no language file.
    explicit MainWindowFixture(bool withLanguage = true);
    ~MainWindowFixture();

    // Opens the window with the switches; false when it could not be made.
    bool open(const CommandLineInfo& switches = CommandLineInfo());
    // Runs the window as the program does, with the step once its messages run.
    void run(const CommandLineInfo& switches, std::function<void()> step);
    // Destroys the window as the program's end does.
    void close();
    QuvelCallback2Dlg& window() { return *_window; }
    ProgramFolder& folder() { return _folder; }
    const std::string& home() const { return _home.path(); }
    uint16_t port() const { return _port; }

    // Sends a message to the window as its own thread would.
    platform::ui::LRESULT send(uint32_t message, platform::ui::WPARAM wParam = 0, platform::ui::LPARAM lParam = 0);
    void command(uint32_t id);
    // Waits until the list holds the rows.
    bool waitForRows(int32_t rows);

    // A UDP port that nothing listens on now.
    static uint16_t freePort();

private:
    TempDir _home;
    ProgramFolder _folder;
    uint16_t _port;
    CommandLineInfo _switches;
    std::unique_ptr<QuvelCallback2Dlg> _window;
};

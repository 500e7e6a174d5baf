#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zezoz2/CommandLineInfo.h"

class QApplication;

// The main program's application object: parses the command line, makes sure the viewer control is
// registered for the user, starts the embedded browser, sets the locale, runs the main window until it
// closes and shuts the browser down.
class Zezoz2App {
public:
    // Exit statuses of the program.
    static constexpr int kExitClosed = 0;
    static constexpr int kExitStartFailed = 1;
    static constexpr int kExitRefused = 2;
    static constexpr const char* kControlProgId = "ZIROVEZO.ZirovezoCtrl.1";
    static constexpr const char* kControlFile = "Zirovezo.ocx";
    static constexpr const char* kRegistrationTool = "regsvr";

    // The program folder is the executable's unless one is given.
    explicit Zezoz2App(std::string programFolder = {});
    ~Zezoz2App();

    // The whole life of the program; argv as the process got it. Makes the Qt application unless the
    // process has one. Answers the exit status.
    int run(int argc, char** argv);

    const zezoz2::CommandLineInfo& commandLineInfo() const { return _commandLineInfo; }

    // Whether the control's ProgID names the program folder's own control library in the user's registry.
    static bool isControlRegistered(const std::string& programFolder);

private:
    // False with nothing shown when it must not run; the status says why.
    bool initInstance(int argc, char** argv);
    bool registerControl();
    void exitInstance();

    std::string _programFolder;
    zezoz2::CommandLineInfo _commandLineInfo;
    std::unique_ptr<QApplication> _application;
    int _status = kExitClosed;
};

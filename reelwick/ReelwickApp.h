#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;

// The backup player's application object: makes sure the viewer control is registered for the user,
// registers the player's button class and runs the player's window until it closes.
class ReelwickApp {
public:
    static constexpr int kExitClosed = 0;
    static constexpr int kExitStartFailed = 1;
    static constexpr const char* kControlProgId = "ZIROVEZO.ZirovezoCtrl2.1";
    static constexpr const char* kControlFile = "Zirovezo2.ocx";
    static constexpr const char* kRegistrationTool = "regsvr";

    // The program folder is the executable's unless one is given.
    explicit ReelwickApp(std::string programFolder = {});
    ~ReelwickApp();

    // The whole life of the program; argv as the process got it. Answers the exit status.
    int run(int argc, char** argv);

    // The control library of the program folder.
    static std::string controlLibrary(const std::string& programFolder);

private:
    std::string _programFolder;
    std::unique_ptr<QApplication> _application;
};

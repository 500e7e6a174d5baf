/*
 * Takes the program from its command line to its exit code. initInstance parses the switches,
 * prepares Qt, the program folder, the control's registration and the browser engine, and then
 * runs the main window until it closes. A step that fails sets _status and returns early. On each
 * of these paths run clears the window pointer, shuts the engine down and returns _status.
 */
#include "zezoz2/Zezoz2App.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

#include "platform/browser/BrowserEngine.h"
#include "platform/com/ControlRegistration.h"
#include "platform/gfx/Font.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProcessStart.h"
#include "platform/ui/MessageBox.h"
#include "uikit/GdiplusLauncher.h"
#include "uikit/StandardTextSource.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
// The check and the registration both take the library's path from here, so they speak of the same
// file.
std::string controlLibrary(const std::string& programFolder) {
    return programFolder + "/" + platform::sys::linuxFileName(Zezoz2App::kControlFile);
}
} // namespace

Zezoz2App::Zezoz2App(std::string programFolder) : _programFolder(std::move(programFolder)) {}

Zezoz2App::~Zezoz2App() = default;

bool Zezoz2App::isControlRegistered(const std::string& programFolder) {
    return platform::com::isControlRegistered(kControlProgId, controlLibrary(programFolder));
}

int Zezoz2App::run(int argc, char** argv) {
    _status = kExitClosed;
    // The result is not needed: initInstance returns false even after a normal run, and _status
    // alone tells the outcome.
    initInstance(argc, argv);
    ProgramState::setMainWindow(nullptr);
    exitInstance();
    return _status;
}

bool Zezoz2App::initInstance(int argc, char** argv) {
    std::string error;
    if (!_commandLineInfo.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        _status = kExitRefused;
        return false;
    }
    // QApplication keeps a reference to this count, so it has to outlive the call. It is at most
    // 1, so Qt sees the program's name but not the switches, which are parsed above.
    static int qtArgc = 1;
    // An application object that already exists is used as it is, without the preparation in this
    // block.
    if (!QCoreApplication::instance()) {
        // Before the application object starts any thread (Qt's default platform otherwise).
        platform::browser::BrowserEngine::prepareEnvironment("");
        qtArgc = argc > 0 ? 1 : 0;
        // The embedded browser draws with contexts shared among its windows.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // Qt heeds the attribute above only when it is set before this object is built.
        _application = std::make_unique<QApplication>(qtArgc, argv);
        platform::gfx::useDialogFace();
    }
    GdiplusLauncher::getInstance();
    useLanguageTablesInStandardControls();
    if (_programFolder.empty()) {
        _programFolder = platform::sys::programFolder();
    }
    ProgramState::setProgramFolder(_programFolder);
    if (!registerControl()) {
        _status = kExitStartFailed;
        return false;
    }
    if (!platform::browser::BrowserEngine::start()) {
        _status = kExitStartFailed;
        return false;
    }
    // Qt has set the locale from the environment; numbers keep the point.
    std::setlocale(LC_ALL, "");
    // This has to follow the LC_ALL call, which would set the number format again.
    std::setlocale(LC_NUMERIC, "C");

    Zezoz2Dlg dialog(_commandLineInfo);
    ProgramState::setMainWindow(&dialog);
    if (!dialog.run()) {
        _status = kExitStartFailed;
    }
    // The dialog is a local object, so the shared pointer is cleared before it is destroyed at the
    // return.
    ProgramState::setMainWindow(nullptr);
    return false;
}

void Zezoz2App::exitInstance() {
    // Every browser closes, and the engine goes once the last one has.
    platform::browser::BrowserEngine::shutdown();
}

bool Zezoz2App::registerControl() {
    if (platform::com::registerControl(kControlProgId, controlLibrary(_programFolder),
                                       _programFolder + "/" + kRegistrationTool, _programFolder)) {
        return true;
    }
    platform::ui::messageBox(nullptr,
                             L"A fatal error has occurred during initialization.\r\n"
                             L"Please reinstall this product if this problem persists."
                             L"\r\n\r\nERROR: Zirovezo.ocx not registered.",
                             L"", platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    return false;
}

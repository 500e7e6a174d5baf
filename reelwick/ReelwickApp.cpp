/*
 * Brings the player up in a fixed order: the Qt application, the program folder, the texts, the
 * control's registration, the locale, and last the dialog, which runs modally. A failed
 * registration is reported in a message box and ends the run with kExitStartFailed.
 */
#include "reelwick/ReelwickApp.h"

#include <QApplication>
#include <clocale>

#include "platform/com/ControlRegistration.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProcessStart.h"
#include "platform/sys/UserLanguage.h"
#include "platform/ui/MessageBox.h"
#include "reelwick/ReelwickDlg.h"
#include "reelwick/ReelwickStrings.h"
#include "uikit/GdiplusLauncher.h"

ReelwickApp::ReelwickApp(std::string programFolder) : _programFolder(std::move(programFolder)) {}

// Defined here because QApplication is only forward-declared in the header, and unique_ptr needs
// the full type to delete it.
ReelwickApp::~ReelwickApp() = default;

std::string ReelwickApp::controlLibrary(const std::string& programFolder) {
    return programFolder + "/" + platform::sys::linuxFileName(kControlFile);
}

int ReelwickApp::run(int argc, char** argv) {
    // QApplication keeps a reference to the count, so it must outlive the object.
    static int qtArgc = 1;
    if (!QCoreApplication::instance()) {
        // Qt sees at most the program name; the other arguments go to the dialog alone. An
        // application object that exists already is used as it is.
        qtArgc = argc > 0 ? 1 : 0;
        _application = std::make_unique<QApplication>(qtArgc, argv);
    }
    GdiplusLauncher::getInstance();
    if (_programFolder.empty()) {
        _programFolder = platform::sys::programFolder();
    }
    reelwick::useStandardTexts(platform::sys::userLanguage());
    if (!platform::com::registerControl(kControlProgId, controlLibrary(_programFolder),
                                        _programFolder + "/" + kRegistrationTool, _programFolder)) {
        const int32_t language = platform::sys::userLanguage();
        platform::ui::messageBox(nullptr, reelwick::controlNotRegisteredText(language), reelwick::boxCaption(language),
                                 platform::ui::MB_OK | platform::ui::MB_ICONERROR);
        return kExitStartFailed;
    }
    // Qt has set the locale from the environment; numbers keep the point.
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which would otherwise set the numeric category again.
    std::setlocale(LC_NUMERIC, "C");
    TimeLinePanel::registerButtonClass();

    std::vector<std::wstring> arguments;
    // Starts at 0, so the dialog's first argument is the program name.
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(platform::sys::utf8ToWide(argv[i]));
    }
    ReelwickDlg dialog(std::move(arguments));
    dialog.doModal();
    return kExitClosed;
}

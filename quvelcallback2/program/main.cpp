// The notification program: one instance per user, its main window run until it is closed.
#include <QApplication>

#include <clocale>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/sys/Folders.h"
#include "platform/ui/WindowChannel.h"
#include "quvelcallback2/CommandLineInfo.h"
#include "quvelcallback2/QuvelCallback2Dlg.h"
#include "uikit/GdiplusLauncher.h"

// Sets up Qt, the dialog font and the parsed command line, then either hands over to a window that
// is already there or runs the main dialog until it closes.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::gfx::useDialogFace();
    CommandLineInfo commandLineInfo;
    commandLineInfo.parse(std::vector<std::string>(argv + 1, argv + argc));
    GdiplusLauncher::getInstance();
    // On true the process ends with status 0 before a dialog of its own is built.
    if (platform::ui::WindowChannel::requestShow(QuvelCallback2Dlg::kClassName)) {
        return 0;
    }
    std::setlocale(LC_ALL, "");
    QuvelCallback2Dlg dialog(commandLineInfo, platform::sys::programFolder());
    dialog.run();
    return 0;
}

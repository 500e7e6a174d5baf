/*
 * Runs a zone tool from start to exit: it checks the arguments and password first, then sets up
 * Qt, font and language, and shows the dialog while the codec module is loaded.
 */
#include "zoneconfig/ZoneConfigApp.h"

#include <QApplication>
#include <cstdio>

#include "codec/CodecModule.h"
#include "platform/gfx/Font.h"
#include "platform/sys/CodePage.h"
#include "zoneconfig/ZoneStrings.h"

namespace zoneconfig {

int runZoneTool(int argc, char** argv,
                const std::function<std::unique_ptr<ZoneConfigDlg>(CommandLineInfo&)>& makeDialog) {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(platform::sys::utf8ToWide(argv[i]));
    }
    CommandLineInfo info;
    std::string error;
    // The password is read only after the arguments parse, since they name its descriptor.
    if (!info.parse(arguments, error) || !info.readPassword(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    platform::gfx::useDialogFace();
    useToolLanguageInStandardControls(toolLanguage(info.language));
    codecModuleInit();
    {
        // The inner scope destroys the dialog before codecModuleTerm() runs.
        std::unique_ptr<ZoneConfigDlg> dialog = makeDialog(info);
        dialog->doModal();
    }
    codecModuleTerm();
    return 0;
}

} // namespace zoneconfig

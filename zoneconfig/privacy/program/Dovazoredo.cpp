/*
 * Starts the privacy tool by giving the common runner a factory for its dialog.
 */
#include "zoneconfig/ZoneConfigApp.h"
#include "zoneconfig/privacy/DovazoredoDlg.h"

int main(int argc, char** argv) {
    return zoneconfig::runZoneTool(argc, argv, [](zoneconfig::CommandLineInfo& info) {
        return std::make_unique<zoneconfig::DovazoredoDlg>(info);
    });
}

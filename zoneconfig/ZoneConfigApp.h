#pragma once

#include <functional>
#include <memory>

#include "zoneconfig/CommandLineInfo.h"
#include "zoneconfig/ZoneConfigDlg.h"

namespace zoneconfig {

// A zone tool's start: the command line (a refused one ends with status 2 and the reason on standard
// error, before any window), the codec module, then the dialog, modally.
int runZoneTool(int argc, char** argv, const std::function<std::unique_ptr<ZoneConfigDlg>(CommandLineInfo&)>& makeDialog);

} // namespace zoneconfig

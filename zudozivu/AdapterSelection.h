#pragma once

#include "NetworkAdapter.h"

namespace zudozivu {

struct DDNSInfo;
class LogFile;
class NotifyWindow;

// Chooses the adapter that names this computer: the MAC address of the last Ethernet adapter outside
// the virtual range and, while none is stored, the first address of the first adapter outside it.
// Answers 0, 16 (no memory for the list) or 17 (no such Ethernet adapter).
int SelectAdapter(DDNSInfo& info, const AdapterSource& source, LogFile& log, const NotifyWindow& window);

} // namespace zudozivu

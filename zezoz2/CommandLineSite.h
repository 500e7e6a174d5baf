#pragma once

#include <optional>

#include "appdata/Site.h"
#include "zezoz2/CommandLineInfo.h"

namespace zezoz2 {

// The site a command line names: the stored site of its id, else the first stored site whose MAC text
// equals its MAC exactly, else a site of 16 cameras built from its name, address and port (the playback
// port in playback, else the live port) with its account; none when it names nothing.
std::optional<Site> commandLineSite(const CommandLineInfo& info, bool playback);

} // namespace zezoz2

#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/OsVersion.h"
#include "uikit/AbstractTabPage.h"

// The debug dialog's "System" page: the product, the software version and the operating system.
class SystemDebugPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 225;
    // Controls.
    static constexpr uint32_t kProductEdit = 1101;
    static constexpr uint32_t kVersionEdit = 1103;
    static constexpr uint32_t kSystemEdit = 3000;

    SystemDebugPage();

    // The system's name and release, the architecture (" x86", " x64", " IPF", or nothing for others) and
    // " (build N)" with the release's third number; "N/A" when the system could not tell.
    static std::wstring operatingSystemText(const platform::sys::OsVersion& version);
    // "major.minor.build.controlRevision b230726<revision>".
    static std::wstring versionText(uint16_t major, uint16_t minor, uint16_t build, int32_t controlRevision,
                                    uint16_t revision);

protected:
    bool onInitDialog() override;
};

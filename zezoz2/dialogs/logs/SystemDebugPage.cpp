/*
 * Fills three read-only boxes with the product, version and operating system when the page is set
 * up. onInitDialog gathers the values and the two static functions turn them into text; those use
 * nothing but their arguments, so they work without a page or window.
 */
#include "zezoz2/dialogs/logs/SystemDebugPage.h"

#include <cwchar>

#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"

using namespace platform::ui;

namespace {
DialogTemplate systemPageTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 250);
    page.style = WS_CHILD;
    const uint32_t box = ES_READONLY | ES_CENTER | WS_BORDER;
    page.items = {
        {L"STATIC", L"Product", 0xFFFF, dialogUnits(0, 104, 100, 12), SS_RIGHT},
        {L"EDIT", L"", SystemDebugPage::kProductEdit, dialogUnits(106, 104, 201, 12), box},
        {L"STATIC", L"Software Version", 0xFFFF, dialogUnits(0, 119, 100, 12), SS_RIGHT},
        {L"EDIT", L"", SystemDebugPage::kVersionEdit, dialogUnits(106, 119, 201, 12), box},
        {L"STATIC", L"Operating System", 0xFFFF, dialogUnits(0, 134, 100, 12), SS_RIGHT},
        {L"EDIT", L"", SystemDebugPage::kSystemEdit, dialogUnits(106, 134, 201, 12), box},
    };
    return page;
}

// The result brings its own leading space, so an unlisted machine adds nothing at all to the
// system text, not even a gap.
const wchar_t* architectureText(const std::wstring& machine) {
    if (machine == L"x86_64" || machine == L"amd64") {
        return L" x64";
    }
    if (machine == L"i386" || machine == L"i486" || machine == L"i586" || machine == L"i686" ||
        machine == L"x86") {
        return L" x86";
    }
    return machine == L"ia64" ? L" IPF" : L"";
}
} // namespace

SystemDebugPage::SystemDebugPage() {
    DialogTemplates::add(kTemplateId, systemPageTemplate());
}

std::wstring SystemDebugPage::operatingSystemText(const platform::sys::OsVersion& version) {
    if (!version.known) {
        return L"N/A";
    }
    // Name "Linux", release "6.1", machine "x86_64" and build number 7 give "Linux 6.1 x64 (build
    // 7)".
    return version.name + L" " + version.release + architectureText(version.machine) + L" (build " +
           std::to_wstring(version.buildNumber) + L")";
}

std::wstring SystemDebugPage::versionText(uint16_t major, uint16_t minor, uint16_t build,
                                          int32_t controlRevision, uint16_t revision) {
    wchar_t tag[32];
    std::swprintf(tag, sizeof tag / sizeof tag[0], L"b%02d%02d%02d%d", 23, 7, 26, static_cast<int>(revision));
    // The longest result has 42 characters: three numbers of 5 digits, one of 11 characters, a tag
    // of 12 and the separators.
    wchar_t text[96];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d.%d.%d.%d %ls", static_cast<int>(major),
                  static_cast<int>(minor), static_cast<int>(build), static_cast<int>(controlRevision), tag);
    return text;
}

bool SystemDebugPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    const Oem* edition = OemIdentifier::getInstance()->getOem();
    // Without an edition the product and version boxes stay empty, while the operating system is
    // still shown below.
    if (edition) {
        setDlgItemText(kProductEdit, std::wstring(edition->productName()) + L" (" +
                                         edition->productDescription() + L")");
        uint16_t major = 0, minor = 0, build = 0, revision = 0;
        AppConstants::getFileVersion(platform::sys::utf8ToWide(ProgramState::programFile()), major, minor, build,
                                     revision);
        setDlgItemText(kVersionEdit, versionText(major, minor, build,
                                                 AppConstants::getInstance()->getControlRevision(), revision));
    }
    setDlgItemText(kSystemEdit, operatingSystemText(AppConstants::getInstance()->getOsVersion()));
    return true;
}

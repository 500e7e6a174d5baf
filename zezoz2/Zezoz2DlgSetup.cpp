// The main window's side of a remote setup session: its start and end, firmware upgrade, the export and
// import of settings files, the zone tools and the recorder's web setup page.
#include <string>
#include <vector>

#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ProcessStart.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/DigitalSignageValidator.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;
using ControlSiteArgs = platform::com::ControlSite::EventArgs;
using MainWindowUtilities::eventInt;
using MainWindowUtilities::eventText;

namespace {
// Event numbers, partly counted on by the compiler: kUpgradeFailed is 0x304, kImportReceived 0x308
// and kOpenWebSetupDialog 0x315. An entry inserted in the middle would shift the ones after it.
// The methods below are numbered separately, so 0x301 is both an event and a method.
enum : DISPID {
    kSetupConnected = 0x300, kSetupDisconnected, kUpgradeReadyReceived, kUpgradeCompleted, kUpgradeFailed,
    kExportReceived = 0x307, kImportReceived, kMotionZoneReady = 0x313, kPrivacyZoneReady, kOpenWebSetupDialog,
};
constexpr DISPID kDisconnectSetupMethod = 0x301;
constexpr DISPID kUpgrade = 0x302;
constexpr DISPID kSetupExport = 0x305;
constexpr DISPID kSetupImport = 0x306;
constexpr DISPID kEnableSetupScreenInput = 0x308;
constexpr int32_t kSetupStartedLog = 51;
constexpr int32_t kSetupEndedLog = 52;
constexpr int32_t kUserRequest = 14;
constexpr int32_t kChannelClosed = 2;
constexpr int32_t kSignageType = 4;
constexpr int32_t kRemoteSetupItem = 1;
const std::wstring kConfigFilter = L"Config File(*.cfg)|*.cfg|";

// An argument the event did not bring reads as 0, so handlers need no length check of their own.
int32_t argInt(const ControlSiteArgs& args, size_t index) { return index < args.size() ? eventInt(args[index]) : 0; }

std::wstring argText(const ControlSiteArgs& args, size_t index) {
    return index < args.size() ? eventText(args[index]) : std::wstring();
}

// Reads a size without squeezing it through 32 bits: 5,000,000,000 sent as VT_UI8 or VT_I8 arrives
// whole. Other types go through eventInt. A negative number or a missing argument becomes 0
// instead of wrapping to an enormous size.
uint64_t argSize(const ControlSiteArgs& args, size_t index) {
    if (index >= args.size() || !args[index]) {
        return 0;
    }
    const VARIANT& value = *args[index];
    if (value.vt == VT_UI8) {
        return value.ullVal;
    }
    if (value.vt == VT_I8) {
        return value.llVal < 0 ? 0 : static_cast<uint64_t>(value.llVal);
    }
    const int32_t number = eventInt(&value);
    return number < 0 ? 0 : static_cast<uint64_t>(number);
}

// The text after the upgrade failure's blank line: reasons 1 to 9 have one.
const char* upgradeFailureKey(int32_t reason) {
    // Reasons 1 and 9 share one text. A reason outside the list, such as 0 or 10, gives null, and
    // onUpgradeFailed then shows its headline alone.
    switch (reason) {
    case 1:
    case 9: return "IDS_UPGRADE_FAILED_INVALID_FILE";
    case 2: return "IDS_UPGRADE_FAILED_DOWNLOAD";
    case 3: return "IDS_UPGRADE_FAILED_MOUNT";
    case 4: return "IDS_UPGRADE_FAILED_PACKAGE_OPEN";
    case 5: return "IDS_UPGRADE_FAILED_PACKAGE_READ";
    case 6: return "IDS_UPGRADE_FAILED_PACKAGE_INSTALL";
    case 7: return "IDS_UPGRADE_FAILED_ALREADY_UPGRADING";
    case 8: return "IDS_UPGRADE_CANCELLED";
    default: return nullptr;
    }
}

// The filter of an export type; empty for a type that is not exported.
std::wstring exportFilter(int32_t type) {
    switch (type) {
    case 1: return kConfigFilter;
    case 2: return L"Config File(*.csv)|*.csv|";
    default: return std::wstring();
    }
}
} // namespace

// Unpacks the event's arguments by position for the handler of its id. True means the event was
// taken; ids not listed here are offered to onSignageTransferEvent, whose answer becomes the
// result.
bool Zezoz2Dlg::onSetupEvent(DISPID id, const ControlSiteArgs& args) {
    switch (id) {
    case kSetupConnected: onSetupConnected(args); return true;
    case kSetupDisconnected: onSetupDisconnected(args); return true;
    case kUpgradeReadyReceived: onUpgradeReadyReceived(argText(args, 0), argInt(args, 1), argInt(args, 2) != 0); return true;
    // Nothing is done, but the event is claimed here so that it is not passed on to the signage
    // handler.
    case kUpgradeCompleted: return true;
    case kUpgradeFailed: onUpgradeFailed(argInt(args, 0)); return true;
    case kExportReceived: onExportReceived(static_cast<int16_t>(argInt(args, 0)), argInt(args, 1)); return true;
    case kImportReceived:
        onImportReceived(static_cast<int16_t>(argInt(args, 0)), argInt(args, 1), argSize(args, 2));
        return true;
    case kMotionZoneReady: startZoneTool("Zezavovozu.exe", args); return true;
    case kPrivacyZoneReady: startZoneTool("Dovazoredo.exe", args); return true;
    case kOpenWebSetupDialog:
        // The dialog opens outside the event.
        _webSetupAddress = argText(args, 1);
        // The message carries no data, so the address has to be in _webSetupAddress before it is
        // posted. A second event before the message is handled replaces the address.
        postMessage(getSafeHwnd(), WM_OPEN_WEB_SETUP, 0, 0);
        return true;
    default: return onSignageTransferEvent(id, args);
    }
}

void Zezoz2Dlg::onSetupConnected(const ControlSiteArgs& args) {
    const std::wstring name = argText(args, 0), address = argText(args, 1);
    reportLiveEvent(address, u"DeviceSetupStarted");
    logLiveEvent(name, address, kSetupStartedLog);
}

// Only asks the control to disconnect. The flag stays set until onSetupDisconnected runs, which
// does the logging and the clean-up for this way of ending too.
void Zezoz2Dlg::endRemoteSetupOnEscape() {
    if (_remoteSetupRunning) {
        _control.invoke(kDisconnectSetupMethod, {Variant::boolean(false), Variant::ui4(0)});
    }
}

// Ends the session on the window's side: records it, explains an unexpected end, makes the menu
// entry usable again and stops a signage import that belonged to the session.
void Zezoz2Dlg::onSetupDisconnected(const ControlSiteArgs& args) {
    _remoteSetupRunning = false;
    const std::wstring name = argText(args, 0), address = argText(args, 1);
    const int32_t reason = argInt(args, 3);
    reportLiveEvent(address, u"DeviceSetupEnded");
    logLiveEvent(name, address, kSetupEndedLog);
    // Reasons 14 and 2 are ordinary ends and stay silent; any other is shown over the control,
    // with a delay worked out from the text.
    if (reason != kUserRequest && reason != kChannelClosed) {
        const std::wstring text = name + L": " + disconnectReasonText(reason);
        _control.ShowMessage(text, MainWindowUtilities::messageDelay(text));
    }
    // The right is checked again so that the end of a session does not enable an entry that
    // followUserRights keeps disabled for this user.
    if (Authorizer::getInstance()->user().hasRight(kRemoteSetupRight) && _setupMenu) {
        if (PopupMenuItem* item = _setupMenu->findItem(kRemoteSetupItem, false)) {
            item->flags &= ~PopupMenuItem::kDisabled;
        }
    }
    if (_signageValidator) {
        // The check is only told to stop and stays owned. Joining, refusing the request and
        // releasing it are left to the WM_SIGNAGE_CANCELLED case of onSignageMessage.
        _signageValidator->cancel();
    }
    _importProgress.showStopped(languageText("IDS_MSG_CANCEL"));
}

// Returns the program to the stored language, or to the fallback when none is stored. The upgrade,
// export and import handlers call it before their first languageText, so that their dialogs appear
// in that language.
void Zezoz2Dlg::restoreLanguage() {
    LanguageIdentifier::getInstance()->setLanguage(
        Setup::getInstance()->getInt(kSetupLanguage, LanguageIdentifier::kFallbackLanguage));
}

// Calls come in pairs around a dialog: each false needs its true on every path out, or the setup
// screen stays without input.
void Zezoz2Dlg::enableSetupScreenInput(bool enable) {
    _control.invoke(kEnableSetupScreenInput, {Variant::boolean(enable)});
}

// Checks the right, lets the user pick a package and starts the upgrade. The package code, length
// and byte order are not interpreted here; they go back to the control as they came.
void Zezoz2Dlg::onUpgradeReadyReceived(const std::wstring& packageCode, int32_t infoLength, bool littleEndian) {
    restoreLanguage();
    if (!Authorizer::getInstance()->user().hasRight(kRemoteUpgradeRight)) {
        messageBox(this, languageText("IDS_NO_PERMISSION"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    CFileDialog dialog(true, L"pkg", L"", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"Upgrade File(*.pkg)|*.pkg|", this);
    dialog.setKind(FileKind::Downloads);
    enableSetupScreenInput(false);
    const bool chosen = dialog.doModal() == IDOK;
    // Input is restored before the choice is looked at, so a cancelled dialog restores it as well.
    enableSetupScreenInput(true);
    // A cancelled choice sends nothing to the control, unlike export and import, which answer in
    // either case.
    if (chosen) {
        _control.invoke(kUpgrade, {Variant::text(dialog.getPathName()), Variant::text(packageCode),
                                   Variant::i4(infoLength), Variant::boolean(littleEndian)});
    }
}

void Zezoz2Dlg::onUpgradeFailed(int32_t reason) {
    std::wstring text = languageText("IDS_UPGRADE_FAILED") + L"\r\n\r\n";
    // For reason 2 the text is the headline, a blank line and the download text.
    if (const char* key = upgradeFailureKey(reason)) {
        text += languageText(key);
    }
    messageBox(this, text, productName(), MB_OK | MB_ICONERROR);
    // The message box is modal, so the session is disconnected only after the user has closed it.
    _control.invoke(kDisconnectSetupMethod, {Variant::boolean(true), Variant::ui4(0)});
}

// Answers the request once on every path. An empty path stands for refusal: a cancelled dialog and
// a type without a filter, such as 3, both send false with an empty text.
void Zezoz2Dlg::onExportReceived(int16_t handle, int32_t type) {
    restoreLanguage();
    enableSetupScreenInput(false);
    std::wstring path;
    const std::wstring filter = exportFilter(type);
    if (!filter.empty()) {
        CFileDialog dialog(false, type == 1 ? L"cfg" : L"csv", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                           this);
        if (dialog.doModal() == IDOK) {
            path = dialog.getPathName();
        }
    }
    _control.invoke(kSetupExport,
                    {Variant::i2(handle), Variant::i4(type), Variant::boolean(!path.empty()), Variant::text(path)});
    enableSetupScreenInput(true);
}

// Lets the user choose one settings file and answers at once, except for the signage type, whose
// answer comes later because its files are checked first.
void Zezoz2Dlg::onImportReceived(int16_t handle, int32_t type, uint64_t maxSize) {
    restoreLanguage();
    enableSetupScreenInput(false);
    if (type == kSignageType) {
        // Returns before the check has begun, so input is enabled again right after it;
        // runSignageProgress turns it off once more for its own dialog.
        startDigitalSignageImport(handle, type, maxSize);
        enableSetupScreenInput(true);
        return;
    }
    std::vector<std::wstring> files;
    CFileDialog dialog(true, L"cfg", L"", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kConfigFilter, this);
    if (dialog.doModal() == IDOK) {
        files.push_back(dialog.getPathName());
    }
    // A cancelled dialog answers with false and an empty list, so the control is not left waiting
    // for this handle.
    answerSetupImport(handle, type, !files.empty(), files);
    enableSetupScreenInput(true);
}

void Zezoz2Dlg::refuseSetupImport(int16_t handle, int32_t type) {
    answerSetupImport(handle, type, false, {});
}

// Packs the paths into a zero-based array of BSTR and sends it with the handle and type that
// identify the request. No files give an array of length zero, which is how refuseSetupImport uses
// it.
void Zezoz2Dlg::answerSetupImport(int16_t handle, int32_t type, bool state, const std::vector<std::wstring>& files) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<uint32_t>(files.size()));
    for (int32_t index = 0; index < static_cast<int32_t>(files.size()); ++index) {
        BSTR text = platform::com::allocBstr(files[static_cast<size_t>(index)]);
        // SafeArrayPutElement stores its own copy of the string, so the one allocated here must be
        // freed on each round. It takes the index by pointer, as a signed 32-bit number.
        SafeArrayPutElement(array, &index, text);
        SysFreeString(text);
    }
    _control.invoke(kSetupImport, {Variant::i2(handle), Variant::i4(type), Variant::boolean(state),
                                   Variant::array(VT_BSTR, array)});
}

// Takes address, port, user, password and two numbers from event positions 1 to 6 and starts a
// separate program with them. A port of 40000 arrives as -25536, and the cast to uint16_t brings
// it back to 40000.
void Zezoz2Dlg::startZoneTool(const char* program, const ControlSiteArgs& args) {
    using platform::sys::wideToUtf8;
    // Each value is one argument of its own; the password never reaches the command line.
    const std::vector<std::string> arguments = {
        "/addr:" + wideToUtf8(argText(args, 1)),
        // The event's short holds the port's 16 bits: ports above 32767 arrive negative.
        "/port:" + std::to_string(static_cast<uint16_t>(argInt(args, 2))),
        "/user:" + wideToUtf8(argText(args, 3)),
        "/enctype:" + std::to_string(argInt(args, 5)),
        "/camera:" + std::to_string(argInt(args, 6)),
        // The tools speak the program's language.
        "/lang:" + std::to_string(LanguageIdentifier::getInstance()->getCurrentLanguage()),
    };
    const std::string& folder = ProgramState::programFolder();
    // The callers give the Windows file name; it is converted to the Linux one and looked up in
    // this program's own folder.
    const std::string path = folder + "/" + platform::sys::linuxFileName(program);
    // The password travels apart from the argument list. It is converted to the ANSI code page,
    // while the address and user name are UTF-8.
    const platform::sys::PipedSecret secret{"/passwdfd:", platform::sys::wideToAnsi(argText(args, 4))};
    // A failed start is reported only to the user, with the full path tried; the control is not
    // told.
    if (!platform::sys::startProcess(path, arguments, folder, secret)) {
        const std::wstring text = MainWindowUtilities::withArgument(languageText("IDS_ZONE_TOOL_START_FAILED"),
                                                                    platform::sys::utf8ToWide(path));
        messageBox(this, text, productName(), MB_OK | MB_ICONERROR);
    }
}

// The remote-setup road of the control: the setup session, the recorder's screen, firmware upgrade,
// export and import of files, the signage check and the zone tools' start data.
#include "zirovezo/ZirovezoCtrlSetup.h"

#include <cstdio>
#include <mutex>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/thread/Thread.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "protocol/setup/SetupClient.h"
#include "protocol/setup/SetupMessages.h"
#include "zirovezo/CodeTables.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/DigitalSignageCheck.h"
#include "zirovezo/LoadingSignBoard.h"
#include "zirovezo/TitlesDialog.h"

using platform::com::DispatchArguments;
using platform::com::Variant;
using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;

namespace {

// The ids run on from 0x300 without a gap, so kValidateDigitalSignageFile is 0x309. An entry put
// in the middle would shift those after it and break callers bound to the numbers.
enum SetupMethod : DISPID {
    kConnectSetup = 0x300, kDisconnectSetup, kUpgrade, kRequestStorageList, kRequestStorageChange, kSetupExport,
    kSetupImport, kCancelSetupImport, kEnableSetupScreenInput, kValidateDigitalSignageFile,
};

// The numbering has two jumps. The second is hexadecimal: kSetupImportStarted is 0x309 and
// kSetupImportProgress is 0x310, so 0x30A to 0x30F are not used. The explicit values must stay,
// since the host receives events by number.
enum SetupEvent : DISPID {
    kSetupConnected = 0x300, kSetupDisconnected, kUpgradeReadyReceived, kUpgradeCompleted, kUpgradeFailed,
    kExportReceived = 0x307, kImportReceived, kSetupImportStarted, kSetupImportProgress = 0x310,
    kSetupImportCompleted, kSetupImportFailed, kSetupMotionZoneReadyReceived, kSetupPrivacyZoneReadyReceived,
    kSetupOpenWebSetupDialog,
};

// Messages of the control itself on this road.
constexpr uint32_t WM_SETUP_IMPORT_QUEUE = 0x13AF;

constexpr int32_t kSignageType = 4;
constexpr int32_t kSetupFileType = 1;
// These reasons go out in the same argument of SetupDisconnected as the results of
// disconnectionReason, so both must keep to one numbering.
constexpr int32_t kReasonNetworkUnreachable = 4;
constexpr int32_t kReasonNoResponse = 13;
constexpr int32_t kReasonUserRequest = 14;
constexpr int32_t kReasonChannelFull = 29;
// A recorder sends its setup screen right after the login: a session whose screen has not come within the
// wait is ended, so that the operator is not left with the loading notice for ever. The wait is checked on a
// timer against the tick clock.
constexpr uint32_t kScreenWaitTimer = 0x13B9;
// With a check each second, a session without a screen ends about 30 to 31 seconds after
// connectSetup started the wait.
constexpr uint32_t kScreenWaitCheck = 1000;
constexpr uint32_t kScreenWait = 30000;
// The reasons for SetupImportFailed and those for UpgradeFailed below are separate numberings: 1
// means cancelled in the first and an invalid package in the second.
constexpr int32_t kImportCancelled = 1;
constexpr int32_t kImportFailedToSend = 2;
constexpr int32_t kUpgradeInvalidPackage = 1;
constexpr int32_t kUpgradeDownloadFailed = 2;
constexpr int32_t kLastUpgradeFailure = 9;
constexpr int32_t kHexPasswordDigits = 64;
constexpr int32_t kEncTypeHex = 2;
// The setup port is the third of the default port plan: live, playback, setup.
constexpr int32_t kLivePortOffset = 2;

Variant ansiText(const std::string& text) {
    return Variant::text(platform::sys::ansiToWide(text));
}

// The password as the zone tools take it: as stored, or for the hexadecimal form its 64 digits.
std::string passwordText(const ConnectionInfo& connection) {
    const uint8_t* bytes = connection.password();
    if (connection.passwordForm() != kEncTypeHex) {
        // The stored length sets the size of the text, not a terminator, so a zero byte inside the
        // password does not cut it short.
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(connection.passwordLength()));
    }
    std::string text;
    for (int32_t i = 0; i < connection.passwordLength(); ++i) {
        // Room for two digits and the terminator. The padding in the format keeps two digits for
        // each byte: 0x0a gives "0a", so 32 bytes give the 64 digits that connectSetup accepts.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// The strings of a one-dimensional array of texts or of variants holding texts; empty for anything else.
std::vector<std::wstring> textsOf(const VARIANT& value) {
    std::vector<std::wstring> texts;
    const VARIANT* source = &value;
    // A caller may pass the array inside a variant given by reference. One level of reference is
    // unwrapped. The array remains the caller's, and its texts are copied out.
    if (source->vt == (VT_BYREF | VT_VARIANT) && source->pvarVal) source = source->pvarVal;
    if (!(source->vt & VT_ARRAY) || !source->parray) return texts;
    const SAFEARRAY* array = source->parray;
    for (uint32_t i = 0; i < array->count; ++i) {
        if (array->vt == VT_BSTR) {
            texts.push_back(platform::com::bstrText(static_cast<BSTR*>(array->data)[i]));
        } else if (array->vt == VT_VARIANT) {
            const VARIANT& element = static_cast<VARIANT*>(array->data)[i];
            // An element that is not a text gives an empty string instead of being skipped, so the
            // result has as many entries as the array and the positions agree.
            texts.push_back(element.vt == VT_BSTR ? platform::com::bstrText(element.bstrVal) : std::wstring());
        }
    }
    return texts;
}

} // namespace

// The start of a transfer is reported through the progress event, with an empty name and zero
// files sent. A host can tell it from sendProgress by these values.
void ZirovezoCtrl::SetupRoad::sendStarted(int16_t handle, int32_t type, int32_t fileCount) {
    control.fire(kSetupImportProgress, {Variant::i2(handle), Variant::i4(type), Variant::text(L""),
                                        Variant::i4(fileCount), Variant::i4(0)});
}

void ZirovezoCtrl::SetupRoad::sendProgress(int16_t handle, int32_t type, const std::string& name,
                                           int32_t fileCount, int32_t filesSent) {
    control.fire(kSetupImportProgress, {Variant::i2(handle), Variant::i4(type),
                                        Variant::text(platform::sys::utf8ToWide(name)), Variant::i4(fileCount),
                                        Variant::i4(filesSent)});
}

void ZirovezoCtrl::SetupRoad::sendCompleted(int16_t handle, int32_t type) {
    control.fire(kSetupImportCompleted, {Variant::i2(handle), Variant::i4(type)});
}

void ZirovezoCtrl::SetupRoad::sendFailed(int16_t handle, int32_t type, bool cancelled) {
    control.fire(kSetupImportFailed, {Variant::i2(handle), Variant::i4(type),
                                      Variant::i4(cancelled ? kImportCancelled : kImportFailedToSend)});
}

// Clearing the queuing flag also stops a running queueSignageImport: when this is called from
// inside its message pump, the loop sees the flag down and gives up. Closing the export file makes
// writeExportPiece drop pieces that come later.
void ZirovezoCtrl::SetupRoad::resetTransfers() {
    fileSender.reset();
    upgradeSender.reset();
    exportFile.close();
    queuing = false;
}

// Needs the window and the setup client in place, as the dialog is created over the one and works
// with the other. The senders and the dialog get a plain pointer to the client and do not own it.
void ZirovezoCtrl::startSetupRoad() {
    _setupRoad->fileSender.setSetupClient(_setupClient.get());
    _setupRoad->upgradeSender.setSetupClient(_setupClient.get());
    _setupRoad->dialog = std::make_unique<RemoteSetupDialog>();
    _setupRoad->dialog->createOver(*_window, _setupClient.get());
    // Escape or the window's close ends the session.
    _setupRoad->dialog->onEnd([this] { endSetupSession(kReasonUserRequest); });
}

// The senders' plain pointers are cleared here, so this has to run before the setup client is
// destroyed.
void ZirovezoCtrl::stopSetupRoad() {
    _setupRoad->resetTransfers();
    _setupRoad->fileSender.setSetupClient(nullptr);
    _setupRoad->upgradeSender.setSetupClient(nullptr);
}

// Returns true when the id belongs to this road, whether or not the call itself succeeded. False
// tells the caller that the id was not handled here and result was not touched.
bool ZirovezoCtrl::callSetupMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    switch (id) {
    case kConnectSetup: connectSetup(args); return true;
    case kDisconnectSetup:
        result.boolVal = disconnectSetup(args.boolean(0), args.ui4(1)) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case kUpgrade: upgrade(args.text(0), args.text(1), args.i4(2), args.boolean(3)); return true;
    case kSetupExport: setupExport(args.i2(0), args.i4(1), args.boolean(2), args.text(3)); return true;
    case kSetupImport: setupImport(args.i2(0), args.i4(1), args.boolean(2), textsOf(args[3])); return true;
    case kCancelSetupImport: cancelSetupImport(); return true;
    case kEnableSetupScreenInput:
        if (_setupRoad->dialog) _setupRoad->dialog->enableInput(args.boolean(0));
        return true;
    case kValidateDigitalSignageFile:
        // Checks against the option last received with WM_SETUP_SIGNAGE_IMPORT, so the answer
        // depends on what the recorder has sent by then.
        result.lVal = validateDigitalSignageFile(args.text(0), _setupRoad->signageOption);
        return true;
    default: return false;
    }
}

// Reads the name, address and id from the site table at the moment of firing, so the table must
// still describe the session that ended or failed to start. The last argument is a constant 0.
void ZirovezoCtrl::fireSetupDisconnected(int32_t reason) {
    SetupSiteTable& site = _setupRoad->site;
    fire(kSetupDisconnected, {ansiText(site.name()), ansiText(site.connectionInfo().address()),
                              Variant::text(platform::sys::utf8ToWide(site.siteIdText())), Variant::i4(reason),
                              Variant::i4(0)});
}

// Returns nothing to the host. Success is reported later by SetupConnected, when
// WM_SETUP_LOGGED_IN arrives, and the two failures caught below are reported at once by
// SetupDisconnected.
void ZirovezoCtrl::connectSetup(const DispatchArguments& args) {
    if (!_setupClient) return;
    using platform::sys::wideToAnsi;
    const std::string name = wideToAnsi(args.text(0));
    const std::string address = wideToAnsi(args.text(1));
    // The port comes as a signed 16-bit value, so ports above 32767 arrive negative: 40000 comes
    // as -25536 and the cast turns it back into 40000.
    const uint16_t port = static_cast<uint16_t>(args.i2(2));
    const std::string user = wideToAnsi(args.text(3));
    const std::string password = wideToAnsi(args.text(4));
    const int16_t encType = args.i2(5);
    const std::string siteId = wideToAnsi(args.text(6));
    // The hexadecimal form must be exactly 64 digits; anything else gives no password bytes.
    std::vector<uint8_t> bytes;
    if (encType == kEncTypeHex) {
        const auto decoded = decodeHexText(password.c_str());
        if (password.size() == kHexPasswordDigits && decoded) bytes = *decoded;
    } else {
        // A longer password is cut to the size that ConnectionInfo holds.
        bytes.assign(password.begin(), password.begin() + std::min<size_t>(password.size(), ConnectionInfo::kPasswordSize));
    }
    // data() of an empty vector may be null, so an empty password is passed as a valid pointer
    // with length 0.
    const ConnectionInfo connection(address.c_str(), port, user.c_str(), bytes.empty() ? static_cast<const void*>("") : bytes.data(),
                                    static_cast<int32_t>(bytes.size()), encType);
    // The site is filled before the connection attempt, because both connect and
    // fireSetupDisconnected in the handlers below read it.
    _setupRoad->site.set(name, siteId, connection);
    // The setup window is titled with the site, as the system log names it.
    if (_setupRoad->dialog) _setupRoad->dialog->setWindowText(args.text(0) + L" (" + args.text(1) + L")");
    try {
        const int32_t handle = _setupClient->connect(_setupRoad->site.connectionInfo(), nullptr);
        // Stored before the check, so that after a failure the table holds -1 and endSetupSession
        // finds no session to end.
        _setupRoad->site.setHandle(handle);
        // A handle of -1 is turned into the exception, so that it takes the same handler as one
        // thrown by connect.
        if (handle == -1) throw InvalidSessionHandleException(4778, "ZirovezoCtrl::ConnectSetup");
        // A reason left from an earlier session would make endSetupSession return without acting
        // and would be reported for this one.
        _setupRoad->endReason = -1;
        _setupRoad->waitingForScreen = true;
        _setupRoad->waitStart = platform::sys::getTickCount();
        _window->setTimer(kScreenWaitTimer, kScreenWaitCheck);
    } catch (const InvalidSessionHandleException& exception) {
        debugPrintExceptionln(exception);
        fireSetupDisconnected(kReasonChannelFull);
    } catch (const SocketAddressException& exception) {
        debugPrintExceptionln(exception);
        fireSetupDisconnected(kReasonNetworkUnreachable);
    }
}

// Without waiting, returns true as soon as the disconnect is asked for, though the session may
// still be closing. With waiting, returns true once the client is logged out and has no handle, or
// false when the timeout in milliseconds has passed. A timeout of 0 waits without limit. endReason
// is not set, so setupClosed takes the reason from the close code.
bool ZirovezoCtrl::disconnectSetup(bool waitable, uint32_t timeout) {
    if (!_setupClient) return false;
    _setupClient->disconnect();
    if (!waitable) return true;
    const uint32_t start = platform::sys::getTickCount();
    while (_setupClient->isLoggedIn() || _setupClient->sessionHandle() != -1) {
        if (timeout != 0 && platform::sys::ticksSince(start, platform::sys::getTickCount()) >= timeout) return false;
        // Window messages are handled during the wait, so onSetupMessage and the host's event
        // handlers can run inside this call.
        platform::ui::pumpMessages();
        Thread::yield();
    }
    return true;
}

void ZirovezoCtrl::upgradeFailed(int32_t reason, int32_t error) {
    fire(kUpgradeFailed, {Variant::i4(reason), Variant::i4(error)});
}

// Runs one step of the upgrade and turns its failures into UpgradeFailed.
template <class Step> void ZirovezoCtrl::upgradeStep(Step step) {
    try {
        if (!step()) upgradeFailed(kUpgradeInvalidPackage, 0);
    } catch (const SystemException& exception) {
        // The sender is reset before the event goes out, so an upgrade that the host starts from
        // its handler is not wiped afterwards.
        _setupRoad->upgradeSender.reset();
        upgradeFailed(kUpgradeDownloadFailed, exception.getCode());
    } catch (const InvalidSessionHandleException&) {
        _setupRoad->upgradeSender.reset();
        upgradeFailed(kUpgradeDownloadFailed, 0);
    } catch (const SendQueueOverflowException&) {
        _setupRoad->upgradeSender.reset();
        upgradeFailed(kUpgradeDownloadFailed, 0);
    }
}

void ZirovezoCtrl::upgrade(const std::wstring& fileName, const std::wstring& packageCode, int32_t infoLength,
                           bool littleEndian) {
    if (!_setupClient) return;
    const std::string path = platform::sys::wideToUtf8(fileName);
    const std::string code = platform::sys::wideToAnsi(packageCode);
    // Preparing is the first step; the following pieces are sent from WM_SETUP_SEND_COMPLETED, one
    // step for each message.
    upgradeStep([&] { return _setupRoad->upgradeSender.prepare(path, code, infoLength, littleEndian); });
}

// The host's answer to ExportReceived. With state false the recorder is told that the transfer is
// cancelled. Otherwise the file is opened and requested, and its content arrives later as
// WM_SETUP_FILE_TRANSFER_DATA.
void ZirovezoCtrl::setupExport(int16_t handle, int32_t type, bool state, const std::wstring& filePath) {
    if (!_setupClient) return;
    if (!state) {
        _setupClient->sendFileTransferFeedBack(handle, FILE_TRANSFER_CANCELLED);
        return;
    }
    try {
        // An earlier file at this path is removed, so that none of its content remains in the
        // export.
        File::removew(filePath);
        const std::string name = NetworkFileSender::fileNameOf(filePath);
        // The file must be open before the request is sent, since writeExportPiece discards pieces
        // while it has no open file.
        _setupRoad->exportFile.openw(filePath, File::OpenWrite | File::OpenCreate);
        const FileTransferType code = static_cast<FileTransferType>(fileTransferType(type));
        // The qualified name selects the facade's own version of the call, even if SetupClient has
        // one of the same name.
        if (_setupClient->isLoggedIn()) _setupClient->SetupClientFacade::sendFileTransferGet(handle, code, name.c_str());
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        _setupRoad->exportFile.close();
        _setupClient->sendFileTransferFeedBack(handle, FILE_TRANSFER_WRITE_FAILED);
    }
}

// The host's answer to ImportReceived. A setup file is queued and started at once, using the first
// entry of the list. Signage files take the way through the message queue. For other types the
// list is stored and nothing is sent.
void ZirovezoCtrl::setupImport(int16_t handle, int32_t type, bool state, std::vector<std::wstring> files) {
    if (!_setupClient) return;
    if (!state) {
        _setupClient->sendFileTransferFeedBack(handle, FILE_TRANSFER_CANCELLED);
        return;
    }
    _setupRoad->importFiles = std::move(files);
    if (type == kSetupFileType) {
        if (_setupRoad->importFiles.empty()) return;
        _setupRoad->fileSender.checkSize(_setupRoad->importFiles.front(), 0);
        _setupRoad->fileSender.start(kSetupFileType, handle);
    } else if (type == kSignageType) {
        // Posted and not called directly, so that this method returns to the host before
        // SetupImportStarted is fired and the files are queued. The list waits in importFiles
        // until then.
        platform::ui::postMessage(_window->getSafeHwnd(), WM_SETUP_IMPORT_QUEUE, static_cast<WPARAM>(handle),
                                  kSignageType);
    }
}

// Runs in two phases: the files are queued one at a time with messages handled in between, then
// the whole queue is started. The queuing flag connects this loop with cancelSetupImport and
// resetTransfers, which clear it to stop the loop.
void ZirovezoCtrl::queueSignageImport(int16_t handle) {
    SetupRoad& road = *_setupRoad;
    fire(kSetupImportStarted, {Variant::i2(handle), Variant::i4(kSignageType)});
    road.queuing = true;
    // A copy, because the message pump below can let setupImport replace importFiles while this
    // loop is still going through it.
    const std::vector<std::wstring> files = road.importFiles;
    for (const std::wstring& file : files) {
        // The first file over the limit ends the queuing, but the files before it are still sent:
        // with three files of which the second is too large, the first goes out and the third is
        // not looked at.
        if (road.fileSender.checkSize(file, road.signageOption.sizeLimit()) == NetworkFileSender::SizeExceedsLimit) {
            break;
        }
        platform::ui::pumpMessages();
        if (!road.queuing) {
            // Cancelled while the files were queued.
            fire(kSetupImportFailed, {Variant::i2(handle), Variant::i4(kSignageType), Variant::i4(kImportCancelled)});
            return;
        }
    }
    road.queuing = false;
    // With nothing queued and nothing being sent there is nothing to start, as with an empty list
    // or a first file that is too large.
    if (road.fileSender.queuedCount() > 0 || road.fileSender.isActive()) road.fileSender.start(kSignageType, handle);
}

// An import being sent is cancelled through the sender. One still being queued loses its queue and
// its flag here, and queueSignageImport then fires SetupImportFailed when it sees the flag down.
void ZirovezoCtrl::cancelSetupImport() {
    SetupRoad& road = *_setupRoad;
    if (road.fileSender.isActive()) {
        road.fileSender.cancel();
    } else if (road.queuing) {
        road.fileSender.reset();
        road.queuing = false;
    }
}

void ZirovezoCtrl::writeExportPiece(int16_t handle, const FileTransferData& data) {
    File& file = _setupRoad->exportFile;
    // No export is open, or an earlier piece failed and closed it. The remaining pieces of such a
    // transfer end here without another feedback.
    if (file.getHandle() == -1) return;
    try {
        file.write(data.data, data.length);
        // Further pieces follow while last is zero. The file is closed before completion is
        // reported, so a failure thrown by the close is reported as a write failure instead.
        if (data.last == 0) return;
        file.close();
        _setupClient->sendFileTransferFeedBack(handle, FILE_TRANSFER_COMPLETED);
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        file.close();
        _setupClient->sendFileTransferFeedBack(handle, FILE_TRANSFER_WRITE_FAILED);
    }
}

// Undoes what connectSetup and the transfers set up: notice, dialog, wait timer, handle and
// senders.
void ZirovezoCtrl::setupClosed(int32_t closeCode) {
    SetupRoad& road = *_setupRoad;
    if (_loadingSignBoard) _loadingSignBoard->hide();
    if (road.dialog) road.dialog->hideScreen();
    road.waitingForScreen = false;
    _window->killTimer(kScreenWaitTimer);
    road.site.clearHandle();
    road.resetTransfers();
    // A reason set by endSetupSession goes before the close code, and -1 stands for none. A
    // session ended by the screen wait has endReason 13 and reports 13, whatever code the close
    // brought.
    const int32_t reason = road.endReason >= 0 ? road.endReason : disconnectionReason(closeCode);
    road.endReason = -1;
    // Fired last, because the host may call connectSetup from its handler. Any cleaning up after
    // this line would strike the new session.
    fireSetupDisconnected(reason);
}

// Does nothing without a session, or when an end is already under way, so the first reason stays:
// Escape followed by a late timer still reports 14. SetupDisconnected is not fired here but by
// setupClosed.
void ZirovezoCtrl::endSetupSession(int32_t reason) {
    SetupRoad& road = *_setupRoad;
    if (!_setupClient || road.site.handle() == -1 || road.endReason >= 0) return;
    road.waitingForScreen = false;
    _window->killTimer(kScreenWaitTimer);
    // Must be set before the disconnect, so that setupClosed finds it however soon the close is
    // handled.
    road.endReason = reason;
    _setupClient->disconnect();
}

void ZirovezoCtrl::checkSetupScreenWait() {
    SetupRoad& road = *_setupRoad;
    if (road.waitingForScreen &&
        platform::sys::ticksSince(road.waitStart, platform::sys::getTickCount()) >= kScreenWait) {
        endSetupSession(kReasonNoResponse);
    }
}

// Any piece of the screen ends the wait, not just a complete picture. The piece is drawn before
// the window is first shown, so the operator does not see an empty one.
void ZirovezoCtrl::showScreenPiece(const ScreenImage& image) {
    _setupRoad->waitingForScreen = false;
    _window->killTimer(kScreenWaitTimer);
    if (_loadingSignBoard) _loadingSignBoard->hide();
    RemoteSetupDialog* dialog = _setupRoad->dialog.get();
    if (!dialog) return;
    dialog->drawScreenPiece(static_cast<int32_t>(image.x), static_cast<int32_t>(image.y), image.data, image.length);
    if (!dialog->isWindowVisible()) dialog->showScreen();
}

void ZirovezoCtrl::setSetupScreenSize(const ScreenInfo& info) {
    RemoteSetupDialog* dialog = _setupRoad->dialog.get();
    // If the dialog does not accept the size, the window keeps its place and dimensions.
    if (!dialog || !dialog->setScreenSize(info.words[4], info.words[5])) return;
    const platform::gfx::CRect over = _window->getWindowRect();
    const int32_t width = dialog->screenWidth();
    const int32_t height = dialog->screenHeight();
    // Centres the dialog over the control. The offset may be negative: a control at 100 with width
    // 800 and a screen 1000 wide give 100 + (800 - 1000) / 2 = 0.
    const int32_t left = over.left + (over.width() - width) / 2;
    const int32_t top = over.top + (over.height() - height) / 2;
    dialog->moveWindow(platform::gfx::CRect(left, top, left + width, top + height), true);
}

void ZirovezoCtrl::editTitles(const TitleInfo& titles) {
    // The modal dialog handles messages while it is open, so the client is checked after it
    // closes, not before. The titles are sent back only on OK.
    TitlesDialog dialog(_languageId, titles, _window.get());
    if (dialog.doModal() == platform::ui::IDOK && _setupClient) _setupClient->sendTitleInfo(dialog.titles());
}

// Hands the host what it needs to open a live connection for the zone tools. The live port is
// counted back from the setup port: 8202 gives 8200. It goes out as a signed 16-bit value, so a
// port above 32767 appears negative.
void ZirovezoCtrl::zoneReady(DISPID event, int16_t handle, uint32_t camera) {
    const ConnectionInfo connection = _setupRoad->site.connectionInfo();
    fire(event, {Variant::i2(handle), ansiText(connection.address()),
                 Variant::i2(static_cast<int16_t>(connection.port() - kLivePortOffset)), ansiText(connection.userId()),
                 ansiText(passwordText(connection)), Variant::i2(static_cast<int16_t>(connection.passwordForm())),
                 Variant::i2(static_cast<int16_t>(camera))});
}

// Returns true when the message was handled here. Depending on the message, lParam is a number, a
// pointer to data read in place or a cell fetched with takeCell, so each case must match the way
// its sender packs it.
bool ZirovezoCtrl::onSetupMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    using platform::ui::takeCell;
    result = 0;
    const auto handle = static_cast<int16_t>(wParam);
    SetupRoad& road = *_setupRoad;
    switch (message) {
    case platform::ui::WM_TIMER:
        // Other timers of the window are left to the caller. The full wParam is compared, as it
        // holds a timer id here and not a session handle.
        if (wParam != kScreenWaitTimer) return false;
        checkSetupScreenWait();
        return true;
    case WM_SETUP_LOGGED_IN:
        fire(kSetupConnected, {ansiText(road.site.name()), ansiText(road.site.connectionInfo().address()),
                               Variant::text(platform::sys::utf8ToWide(road.site.siteIdText()))});
        return true;
    case WM_SETUP_CLOSED: setupClosed(static_cast<int32_t>(lParam)); return true;
    case WM_SETUP_SEND_COMPLETED:
        // Each finished send triggers the next one, which keeps a transfer going without a loop
        // that would block the window.
        if (road.fileSender.isActive()) road.fileSender.sendNext();
        if (road.upgradeSender.isActive()) {
            upgradeStep([&] {
                road.upgradeSender.sendNext();
                // This step has no package to judge, so it reports success and just the exceptions
                // count as failures.
                return true;
            });
        }
        return true;
    case WM_SETUP_SCREEN_IMAGE: showScreenPiece(*reinterpret_cast<const ScreenImage*>(lParam)); return true;
    case WM_SETUP_SCREEN_INFO: setSetupScreenSize(*reinterpret_cast<const ScreenInfo*>(lParam)); return true;
    case WM_SETUP_UPGRADE_READY: {
        const auto ready = takeCell<UpgradeReady>(lParam);
        // The code may fill its field without a terminator, so the length is bounded by the field
        // size.
        const std::string code(ready->code, strnlen(ready->code, sizeof ready->code));
        fire(kUpgradeReadyReceived, {ansiText(code), Variant::i4(static_cast<int32_t>(ready->infoLength)),
                                     Variant::boolean(ready->byteOrder == 2)});
        return true;
    }
    case WM_SETUP_UPGRADE_SUCCEEDED: fire(kUpgradeCompleted, {}); return true;
    case WM_SETUP_UPGRADE_FAILED: {
        const int32_t reason = static_cast<int32_t>(lParam & 0xFFFF);
        // The low 16 bits hold the reason and the next 16 the error: 0x00050002 gives reason 2 and
        // error 5. Reasons outside 1 to 9 are dropped without an event.
        if (reason >= 1 && reason <= kLastUpgradeFailure) upgradeFailed(reason, static_cast<int32_t>((lParam >> 16) & 0xFFFF));
        return true;
    }
    case WM_SETUP_SYSTEM_INFO: road.systemInfo = *takeCell<RemoteSystemInfo>(lParam); return true;
    // Kept for later: its size limit is used when signage files are queued and when an import
    // request is passed to the host.
    case WM_SETUP_SIGNAGE_IMPORT: road.signageOption = *takeCell<DigitalSignageImportOption>(lParam); return true;
    case WM_SETUP_IMPORT_QUEUE:
        if (lParam == kSignageType) queueSignageImport(handle);
        return true;
    case WM_SETUP_TITLE_INFO: editTitles(*takeCell<TitleInfo>(lParam)); return true;
    case WM_SETUP_EXPORT_REQUEST:
        // 101 and 102 become the types 1 and 2 for the host. Other values are consumed without an
        // event.
        if (lParam == 101 || lParam == 102) fire(kExportReceived, {Variant::i2(handle), Variant::i4(int32_t(lParam) - 100)});
        return true;
    case WM_SETUP_FILE_TRANSFER_GET: {
        // Narrowing to 32 bits first makes 0xFFFFFFFF come out as -1, also where LPARAM has 64
        // bits.
        const auto requested = static_cast<int32_t>(static_cast<uint32_t>(lParam));
        int32_t type = 0;
        // The host's types start at 1: a request of 3 becomes 4, the signage type, and -1 becomes
        // 255 below. Any other value leaves the type 0, and the event is still fired.
        if (requested >= 0 && requested <= 3) type = requested + 1;
        if (requested == -1) type = 255;
        const uint64_t maxSize = type == kSignageType ? road.signageOption.sizeLimit() : 0;
        fire(kImportReceived, {Variant::i2(handle), Variant::i4(type), Variant::ui8(maxSize)});
        return true;
    }
    case WM_SETUP_FILE_TRANSFER_START: return true;
    case WM_SETUP_FILE_TRANSFER_DATA: writeExportPiece(handle, *reinterpret_cast<const FileTransferData*>(lParam)); return true;
    case WM_SETUP_FILE_TRANSFER_FEEDBACK:
        // Zero calls for no action. Any other value ends both directions: the export file is
        // closed and an import being sent is reported as failed.
        if (lParam != 0) {
            road.exportFile.close();
            if (road.fileSender.isActive()) {
                // The handle and type come from the sender, so the event has to be fired before
                // the reset.
                fire(kSetupImportFailed, {Variant::i2(road.fileSender.handle()), Variant::i4(road.fileSender.type()),
                                          Variant::i4(kImportFailedToSend)});
                road.fileSender.reset();
            }
        }
        return true;
    case WM_SETUP_MOTION_ZONE_READY:
        zoneReady(kSetupMotionZoneReadyReceived, handle, takeCell<MotionZoneReady>(lParam)->camera);
        return true;
    case WM_SETUP_PRIVACY_ZONE_READY:
        zoneReady(kSetupPrivacyZoneReadyReceived, handle, takeCell<PrivacyZoneReady>(lParam)->camera);
        return true;
    case WM_SETUP_WEB_SETUP:
        if (_setupClient) {
            fire(kSetupOpenWebSetupDialog,
                 {Variant::i2(handle), ansiText(_setupClient->webSetupText())});
        }
        return true;
    default: return false;
    }
}

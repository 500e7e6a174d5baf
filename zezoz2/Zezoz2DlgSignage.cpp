// The digital-signage import: the folder chosen, its pictures checked on a worker with the import progress
// dialog open, the valid ones handed to the control, and the transfer followed in the same dialog.
#include "platform/sys/CodePage.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/DigitalSignageValidator.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;
using ControlSiteArgs = platform::com::ControlSite::EventArgs;
using MainWindowUtilities::eventInt;
using MainWindowUtilities::eventText;

namespace {
constexpr DISPID kCancelSetupImport = 0x307;
// Methods and events are numbered separately, so this method and the started event below share
// 0x309 without a clash.
constexpr DISPID kValidateDigitalSignageFile = 0x309;
constexpr DISPID kSetupImportStarted = 0x309;
constexpr DISPID kSetupImportProgress = 0x310;
constexpr DISPID kSetupImportCompleted = 0x311;
constexpr DISPID kSetupImportFailed = 0x312;
constexpr int32_t kSignageType = 4;
// The reason in a failed event that means cancelled; it is shown as a stop, not as an error.
constexpr int32_t kImportCancelled = 1;

int32_t argInt(const ControlSiteArgs& args, size_t index) { return index < args.size() ? eventInt(args[index]) : 0; }

std::wstring argText(const ControlSiteArgs& args, size_t index) {
    return index < args.size() ? eventText(args[index]) : std::wstring();
}
} // namespace

// Prepares a check and returns before it runs. The posted WM_SIGNAGE_CHECK opens the progress
// dialog, and the WM_SIGNAGE_START case starts the worker. From then on onSignageMessage owes the
// control an answer for this handle.
void Zezoz2Dlg::startDigitalSignageImport(int16_t handle, int32_t type, uint64_t maxSize) {
    std::wstring folder;
    // Without a folder only the new request is refused; a check already under way goes on.
    if (!browseForFolder(this, languageText("IDS_SELECT_DIGITAL_SIGNAGE_FOLDER"), folder, FileKind::Pictures)) {
        refuseSetupImport(handle, type);
        return;
    }
    // The earlier check is refused under its own handle before it is replaced, so its request does
    // not stay unanswered.
    endSignageCheck(true);
    // The serial number grows with each check, which lets onSignageMessage tell this check's
    // notices from late ones of an earlier check.
    _signageValidator = std::make_unique<DigitalSignageValidator>(
        getSafeHwnd(), ++_signageChecks, handle, type, platform::sys::wideToUtf8(folder), maxSize);
    // Posted because runSignageProgress stays in a modal loop, while the import event that led
    // here has to return first.
    postMessage(getSafeHwnd(), WM_SIGNAGE_CHECK, 0, 0);
}

void Zezoz2Dlg::endSignageCheck(bool refuse) {
    if (_signageValidator) {
        _signageValidator->cancel();
        if (refuse) {
            refuseSetupImport(_signageValidator->handle(), _signageValidator->type());
        }
        // The ended check is kept until it is joined, since its worker may still be waiting in a
        // send to this window. The move leaves _signageValidator null, which is what makes
        // onSignageMessage treat that check as gone.
        _endedSignageChecks.push_back(std::move(_signageValidator));
    }
    // Joining serves the sends the checks wait in, but not the question open below this call.
    if (!_signageQuestionOpen) {
        joinEndedSignageChecks();
    }
}

void Zezoz2Dlg::joinEndedSignageChecks() {
    // The sends served meanwhile are the ended checks': they find no check of the window's (no question,
    // no progress), and each ended check stops at its next file.
    std::unique_ptr<DigitalSignageValidator> current = std::move(_signageValidator);
    for (const std::unique_ptr<DigitalSignageValidator>& check : _endedSignageChecks) {
        check->join();
    }
    // Cleared only after the loop, when each worker has finished with its object.
    _endedSignageChecks.clear();
    _signageValidator = std::move(current);
}

void Zezoz2Dlg::runSignageProgress() {
    // A new check while the dialog is open: the dialog closes and starts over for it.
    if (_importProgress.getSafeHwnd()) {
        // Set before the dialog is closed, because the loop below, still running in the outer
        // call, reads it once doModal returns. This nested call then leaves the restart to that
        // loop.
        _signageRestart = true;
        _importProgress.endDialog(IDCANCEL);
        return;
    }
    do {
        // Reset on each round; otherwise one restart would reopen the dialog without end.
        _signageRestart = false;
        _importProgress.configure(languageText("IDS_CHECK_DIGITAL_SIGNAGE"), L"", WM_SIGNAGE_START,
                                   WM_SIGNAGE_CANCEL, false);
        _importProgress.centringWindow = CWnd::fromHandle(_control.window());
        enableSetupScreenInput(false);
        _importProgress.doModal();
        enableSetupScreenInput(true);
    } while (_signageRestart);
}

// Runs on the window's side what the worker cannot do itself: control calls, the question and the
// dialog's texts. The three closing notices each join the worker, answer the control and release
// the check, so each request is answered once.
LRESULT Zezoz2Dlg::onSignageMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    ProgressDialog& dialog = _importProgress;
    DigitalSignageValidator* validator = _signageValidator.get();
    // A notice of a check that was ended before it came is dropped: that check's request was refused then.
    const bool notice = message == WM_SIGNAGE_FINISHED || message == WM_SIGNAGE_FAILED ||
                        message == WM_SIGNAGE_CANCELLED;
    // The high word of wParam holds the low 16 bits of the serial: check 65537 is matched by 1. A
    // null validator is dropped here as well, so the three notice cases below use it without a
    // test.
    if (notice && (!validator || (validator->serial() & 0xFFFF) != ((wParam >> 16) & 0xFFFF))) {
        return 0;
    }
    switch (message) {
    case WM_SIGNAGE_CHECK: runSignageProgress(); return 0;
    case WM_SIGNAGE_START:
        // The ended checks are joined before the new one starts. The validator pointer read above
        // stays valid, because the join only moves ownership aside and back.
        joinEndedSignageChecks();
        if (validator) {
            validator->startOnce();
        }
        return 0;
    case WM_SIGNAGE_STARTED: return 0;
    case WM_SIGNAGE_VALIDATE: {
        // The pointer refers to the sender's own string, so this message must be sent, not posted:
        // the string has to outlive the call.
        const auto* path = reinterpret_cast<const std::wstring*>(lParam);
        const Variant result = _control.invoke(kValidateDigitalSignageFile, {Variant::text(path ? *path : L"")});
        return eventInt(&result);
    }
    case WM_SIGNAGE_OVER_LIMIT: {
        if (!validator) {
            return 0;
        }
        const std::wstring text =
            MainWindowUtilities::withArgument(languageText("IDS_FILE_OVERLIMIT"),
                                              DigitalSignageValidator::limitText(validator->sizeLimit())) +
            L" " + languageText("IDS_MSG_CONTINUE");
        CWnd* owner = dialog.getSafeHwnd() ? static_cast<CWnd*>(&dialog) : this;
        // The message box runs a message loop, so a new import can reach endSignageCheck while it
        // is open; the flag keeps that call from joining.
        _signageQuestionOpen = true;
        const int answer = messageBox(owner, text, productName(), MB_YESNO | MB_ICONWARNING);
        _signageQuestionOpen = false;
        // The worker reads 0 as go on and 1 as stop, so anything but Yes ends the check.
        return answer == IDYES ? 0 : 1;
    }
    case WM_SIGNAGE_PROGRESS:
        if (validator) {
            dialog.setSecondLine(validator->currentFile());
            dialog.setFileCount(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            dialog.refreshTexts();
        }
        return 0;
    case WM_SIGNAGE_FINISHED:
        // Joined first, so the list of valid files is no longer being written when it is read
        // below.
        validator->join();
        dialog.setSecondLine(L"");
        dialog.clearProgress();
        dialog.refreshTexts();
        answerSetupImport(validator->handle(), validator->type(), true, validator->validFiles());
        _signageValidator.reset();
        return 0;
    case WM_SIGNAGE_FAILED:
        validator->join();
        dialog.showResult(false, languageText(validator->messageKey()), validator->currentFile().c_str());
        refuseSetupImport(validator->handle(), validator->type());
        // Released last, since the message key, file name and handle above are still read from it.
        _signageValidator.reset();
        return 0;
    case WM_SIGNAGE_CANCELLED:
        validator->join();
        dialog.showStopped(languageText("IDS_MSG_CANCEL"));
        refuseSetupImport(validator->handle(), validator->type());
        _signageValidator.reset();
        return 0;
    // Cancelling can come during the check or during the transfer after it, when the validator is
    // already released, so the control is told in both cases.
    case WM_SIGNAGE_CANCEL:
        if (validator) {
            validator->cancel();
        }
        _control.invoke(kCancelSetupImport);
        return 0;
    default: return 0;
    }
}

// Follows the control's transfer in the dialog left open by the check. False means the id is not
// one of these four; events of other import types are claimed but shown nowhere.
bool Zezoz2Dlg::onSignageTransferEvent(DISPID id, const ControlSiteArgs& args) {
    if (id != kSetupImportStarted && id != kSetupImportProgress && id != kSetupImportCompleted &&
        id != kSetupImportFailed) {
        return false;
    }
    if (argInt(args, 1) != kSignageType) {
        return true;
    }
    ProgressDialog& dialog = _importProgress;
    switch (id) {
    case kSetupImportStarted:
        dialog.setFirstLine(languageText("IDS_IMPORT_DIGITAL_SIGNAGE"));
        dialog.setFileCount(0, 0);
        dialog.refreshTexts();
        break;
    case kSetupImportProgress:
        dialog.setSecondLine(argText(args, 2));
        dialog.setFileCount(argInt(args, 3), argInt(args, 4));
        dialog.refreshTexts();
        break;
    case kSetupImportCompleted: dialog.showResult(true, languageText("IDS_MSG_COMPLETED"), nullptr); break;
    // Only the failed event can reach this branch, as the other ids were returned or handled
    // before.
    default:
        if (argInt(args, 2) == kImportCancelled) {
            dialog.showStopped(languageText("IDS_MSG_CANCEL"));
        } else {
            dialog.showResult(false, languageText("IDS_MSG_FAIL"), nullptr);
        }
        break;
    }
    return true;
}

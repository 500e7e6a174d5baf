// The main window's modes, its start after a login, its connection state and the buttons that follow the
// rights of the user.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SystemLogger.h"
#include "platform/sys/TickClock.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/backup/BackupRules.h"
#include "zezoz2/CommandLineSite.h"
#include "zezoz2/DisconnectReasons.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
// Member numbers of the control, used with invoke and setProperty; they must agree with the
// numbers the control itself defines.
constexpr DISPID kVoiceTransmission = 0x12;
constexpr DISPID kConnectingAny = 0x106;
constexpr DISPID kDisconnectLiveAll = 0x125;
constexpr DISPID kDisconnectPlaybackAll = 0x204;
constexpr DISPID kDisconnectSetupMethod = 0x301;

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

const User& currentUser() {
    return Authorizer::getInstance()->user();
}

// A result of another type, such as an empty variant, counts as false. Comparing with
// VARIANT_FALSE matters because VARIANT_TRUE is -1, not 1.
bool truth(const Variant& value) {
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}
} // namespace

// Also true while a connection is still being set up, so changeMode breaks off pending attempts as
// well as finished ones.
bool Zezoz2Dlg::connectingOrConnected() {
    return truth(_control.invoke(kConnectingAny)) || _control.ConnectedAny();
}

std::wstring Zezoz2Dlg::disconnectReasonText(int32_t code) {
    return languageText(zezoz2::disconnectReasonKey(code, OemIdentifier::getInstance()->getCode()));
}

// Stores the mode, ends the other mode's connections, then sets the buttons and opens the matching
// panels. Any other value is ignored and leaves _mode as it was.
void Zezoz2Dlg::changeMode(int32_t mode) {
    if (mode != kLiveMode && mode != kPlaybackMode) {
        return;
    }
    _mode = mode;
    if (mode == kPlaybackMode && isSequenceRunning()) {
        stopSequence();
    }
    const bool busy = connectingOrConnected();
    const bool treeSearch = edition().hasAlternativeTreeBar();
    if (mode == kPlaybackMode) {
        if (busy) {
            // A timeout of 0 sets no deadline: the switch goes on only when the state is idle or
            // the window is gone.
            disconnectAndWait(kDisconnectLive, 0);
        }
        checkButton(4105);
        for (uint32_t command : {4146u, 4144u, 4147u}) {
            showButton(command, true);
        }
        showButton(4142, false);
        showButton(4143, false);
        for (uint32_t command = 4122; command <= 4132; ++command) {
            enableButton(command, false);
        }
        for (uint32_t command = 4133; command <= 4135; ++command) {
            enableButton(command, true);
        }
        if (treeSearch) {
            enableButton(4153, false);
            checkButton(4152);
            sendCommand(4152);
        }
        enableButton(4137, false);
        checkButton(4136);
        sendCommand(4136);
        enableButton(4148, false);
        enableButton(4149, false);
        enableButton(4150, true);
        enableButton(4151, true);
        // Pages 2 and 3 stay open in playback. From another page the edition chooses 4150 or 4151,
        // and with neither panel the page is left alone.
        if (_rightPage == 2 || _rightPage == 3) {
            return;
        }
        if (edition().hasTextInPanel()) {
            checkButton(4150);
            sendCommand(4150);
        } else if (edition().hasGpsPanel()) {
            checkButton(4151);
            sendCommand(4151);
        }
        return;
    }
    if (busy) {
        disconnectAndWait(kDisconnectPlayback, 0);
    }
    checkButton(4104);
    for (uint32_t command : {4142u, 4143u, 4144u}) {
        showButton(command, true);
    }
    showButton(4146, false);
    showButton(4147, false);
    // Live mode disables the whole range, including 4133 to 4135, which playback enables.
    for (uint32_t command = 4122; command <= 4135; ++command) {
        enableButton(command, false);
    }
    // Sent, so the search panels have been dealt with before the commands below open the live
    // ones.
    sendMessage(getSafeHwnd(), WM_HIDE_SEARCH_PANELS, 15, 0);
    enableButton(4137, true);
    enableButton(4138, true);
    checkButton(4136);
    sendCommand(4136);
    if (treeSearch) {
        enableButton(4153, true);
        enableButton(4154, true);
        checkButton(4152);
        sendCommand(4152);
    }
    enableButton(4148, true);
    enableButton(4149, true);
    enableButton(4150, true);
    enableButton(4151, OemIdentifier::getInstance()->getCode() == kOemBIRCH);
    // The live counterpart of the page test above: pages 0 and 1 stay, and any other page gives
    // way to 4149.
    if (_rightPage == 0 || _rightPage == 1) {
        return;
    }
    checkButton(4149);
    sendCommand(4149);
}

// Logs the login, applies the user's rights, then lets the command line's service choose the first
// mode. Only the default case goes on to the second monitor's programs; the others return first.
void Zezoz2Dlg::startAfterLogin() {
    const User& user = currentUser();
    {
        SystemLogger& logger = *SystemLogger::getInstance();
        MutexLock lock(logger.mutex());
        logger.log(user.getName().c_str(), 4);
    }
    const bool live = user.hasRight(kLiveRight);
    const bool playback = user.hasRight(kPlaybackRight);
    followUserRights();
    using zezoz2::CommandLineInfo;
    switch (_commandLineInfo.service) {
    case CommandLineInfo::kServiceLive:
        // Without the live right the user is warned and gets playback mode if allowed, but no
        // connection is made. The playback service has no such fallback.
        if (live) {
            changeMode(kLiveMode);
            connectFromCommandLine();
        } else {
            messageBox(this, languageText("IDS_NO_LIVE_PERMISSION"), productName(), MB_OK | MB_ICONWARNING);
            if (playback) {
                changeMode(kPlaybackMode);
            }
        }
        return;
    case CommandLineInfo::kServicePlayback:
        if (playback) {
            changeMode(kPlaybackMode);
            connectFromCommandLine();
        } else {
            messageBox(this, languageText("IDS_NO_PLAYBACK_PERMISSION"), productName(), MB_OK | MB_ICONWARNING);
        }
        return;
    case CommandLineInfo::kServicePlaybackBackup:
        changeMode(kPlaybackMode);
        // Posted, so the command is handled from the message loop and not in the middle of the
        // start.
        postMessage(getSafeHwnd(), WM_COMMAND, 4106, 0);
        return;
    case CommandLineInfo::kServiceBackupFile:
        showButton(4118, false);
        openBackupFile(_commandLineInfo.backupFile);
        return;
    default: break;
    }
    if (live) {
        changeMode(kLiveMode);
    } else if (playback) {
        changeMode(kPlaybackMode);
    }
    // A missing setting reads as 0 and starts nothing.
    if (Setup::getInstance()->getInt(kSetupSecondaryMonitor, 0) > 0) {
        startSecondaryPrograms();
    }
}

// Call changeMode first: _mode decides whether the site is built and connected for live or for
// playback. If the command line yields no site, nothing happens.
void Zezoz2Dlg::connectFromCommandLine() {
    const bool playback = _mode == kPlaybackMode;
    std::optional<Site> site = zezoz2::commandLineSite(_commandLineInfo, playback);
    if (!site) {
        return;
    }
    ConnectionSiteItem item;
    item.site() = *site;
    item.time() = _commandLineInfo.time;
    // The message carries the address of a local item, so it has to be sent; a posted message
    // would be handled after the item is gone.
    sendMessage(getSafeHwnd(), WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), playback ? 1 : 0);
}

// Stores the state that disconnectAndWait polls and brings timer and buttons into line with it.
void Zezoz2Dlg::setConnectionState(int32_t state) {
    _connectionState = state;
    markConnectedFavorite(state);
    switch (state) {
    case kIdle:
        if (_bandwidthTimer) {
            killTimer(kBandwidthTimer);
            _bandwidthTimer = false;
        }
        // The killed timer sends no more ticks, so one is posted by hand to run the tick's
        // handling once in the idle state.
        postMessage(getSafeHwnd(), WM_TIMER, kBandwidthTimer, 0);
        showButton(4106, true);
        showButton(4107, false);
        enableButton(4144, false);
        enableBackupButton(false);
        enableButton(4146, false);
        break;
    case kConnected:
        // The flag keeps a repeated kConnected from restarting the period or resetting the rates.
        if (!_bandwidthTimer) {
            // The streams' rates are read after a full period of the timer; nothing is shown before it.
            setTimer(kBandwidthTimer, 5000);
            _bandwidthTimer = true;
            _bandwidth.reset();
            invalidate(false);
        }
        enableButton(4144, true);
        break;
    case kConnecting:
        // 4107 takes the place of 4106 and stays through kConnected; only kIdle swaps them back.
        showButton(4106, false);
        showButton(4107, true);
        break;
    default: break;
    }
}

// Ends the connections chosen by the bits in what and waits for the idle state. The timeout is in
// milliseconds, 0 meaning no deadline. Returns false if the deadline passes or the window goes
// first. Events are processed during the wait, so other handlers can run before it returns.
bool Zezoz2Dlg::disconnectAndWait(int32_t what, uint32_t timeout) {
    CWaitCursor cursor;
    setCapture();
    const Variant wait = Variant::boolean(true);
    if (what & kDisconnectLive) {
        _control.invoke(kDisconnectLiveAll, {wait, Variant::ui4(timeout)});
    }
    if (what & kDisconnectPlayback) {
        _control.invoke(kDisconnectPlaybackAll, {wait, Variant::ui4(timeout)});
        if (_textInPanel) {
            _textInPanel->clear();
        }
        // fillBackupMenu chooses its items by this code, which belongs to the playback connection
        // just ended.
        _playbackProductCode = 0;
    }
    if (what & kDisconnectSetup) {
        _control.invoke(kDisconnectSetupMethod, {wait, Variant::ui4(timeout)});
    }
    // Sleeps in the event loop until a message comes or the deadline passes.
    const uint32_t start = platform::sys::getTickCount();
    QTimer wake;
    wake.setSingleShot(true);
    while (_connectionState != kIdle && getSafeHwnd() != 0) {
        int64_t left = 100;
        if (timeout > 0) {
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32, so a timeout of 100 leaves 68.
            left = int64_t(timeout) - int64_t(platform::sys::getTickCount() - start);
            if (left <= 0) {
                break;
            }
        }
        // The timer wakes the loop even if no other event comes, so the state is tested again
        // after about 100 ms at most. With a timeout of 250 and 180 elapsed, it waits only the
        // remaining 70.
        wake.start(static_cast<int>(std::min<int64_t>(left, 100)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    releaseCapture();
    return _connectionState == kIdle;
}

// A missing right turns a request to enable into a disable, which also switches off a transmission
// in progress.
void Zezoz2Dlg::enableVoiceButton(bool enable) {
    enable = enable && currentUser().hasRight(kVoiceRight);
    if (!enable) {
        checkButton(4142, false);
        _control.setProperty(kVoiceTransmission, Variant::boolean(false));
    }
    enableButton(4142, enable);
}

void Zezoz2Dlg::enableSequenceButton(bool enable) {
    enable = enable && currentUser().hasRight(kLiveRight);
    // A running sequence is ended through its own command before the button is disabled; the
    // button is already unchecked when that command is handled.
    if (!enable && isSequenceRunning()) {
        checkButton(4143, false);
        sendMessage(getSafeHwnd(), WM_COMMAND, 4143, 0);
    }
    enableButton(4143, enable);
}

void Zezoz2Dlg::enableBackupButton(bool enable) {
    enable = enable && currentUser().hasRight(kBackupRight);
    enableButton(4147, enable);
    if (ImageButton* control = button(4147)) {
        control->invalidate(false);
    }
}

// Rebuilt from scratch on each call, because the product code and the playback source can change
// between calls. The item numbers of BackupRules serve as the menu's command ids.
void Zezoz2Dlg::fillBackupMenu() {
    PopupMenu& menu = *_backupMenu;
    menu.removeAllItems();
    const std::wstring backup = languageText("IDS_SAVE_BACKUP");
    for (const int32_t item : BackupRules::menuItems(edition().hasMp4Backup(), edition().hasAviBackup(),
                                                     _playbackProductCode, _playbackSource == kLocalStorageSource)) {
        switch (item) {
        case BackupRules::kMp4Item: menu.appendItem(languageText("IDS_SAVE_MP4").c_str(), item); break;
        case BackupRules::kAviItem: menu.appendItem(languageText("IDS_SAVE_AVI").c_str(), item); break;
        case BackupRules::kStorageItem: menu.appendItem((backup + L" (.strg)").c_str(), item); break;
        // Any number without a case of its own gets the .exe label, so a new item in BackupRules
        // needs a case here.
        default: menu.appendItem((backup + L" (.exe)").c_str(), item); break;
        }
    }
}

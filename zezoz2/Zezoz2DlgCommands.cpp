// The main window's toolbar commands, its timers and the messages of its own frame.
#include <QWidget>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/EventPopuper.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;
namespace Layout = zezoz2::MainWindowLayout;

namespace {
constexpr DISPID kCamera = 0x6;
constexpr DISPID kVoiceTransmission = 0x12;
constexpr DISPID kMessageVisible = 0x14;
constexpr DISPID kUploadBps = 0x115;
constexpr DISPID kDownloadBps = 0x116;

// Reads the double only when the variant is tagged VT_R8, because dblVal shares its storage with
// the other value kinds. Anything else counts as zero, so an upload rate of 1500.0 next to an
// empty download rate still sums to 1500.0.
double doubleOf(const Variant& value) {
    return value.vt == VT_R8 ? value.dblVal : 0.0;
}
} // namespace

// Returns true when the command is taken. The fixed cases come first, then the favorite, site and
// playback handlers, then the layout range; the final range test also claims ids from 4096 to 4158
// that nothing above handled.
bool Zezoz2Dlg::onCommand(uint32_t command) {
    switch (command) {
    case 4096: closeProgram(); return true;
    case 4097: setShowState(SW_SHOWMAXIMIZED); return true;
    case 4098: setShowState(SW_SHOWMINIMIZED); return true;
    case 4099: setShowState(SW_RESTORE); return true;
    case 4100: _control.FullScreen(); return true;
    case 4101: case 4102: openVolumePopup(); return true;
    case 4103: setupMenu(); return true;
    case 4104: changeMode(kLiveMode); return true;
    case 4105: changeMode(kPlaybackMode); return true;
    case 4106: connectCommand(); return true;
    case 4107: disconnectCommand(); return true;
    case 4116: changePage(true); return true;
    case 4117: changePage(false); return true;
    case 4118: showLeftPanel(true); return true;
    case 4119: showLeftPanel(false); return true;
    case 4120: showRightPanel(true); return true;
    case 4121: showRightPanel(false); return true;
    case 4136: case 4152: showTreeTab(0); return true;
    case 4137: case 4153: showTreeTab(1); return true;
    case 4138: case 4154: showTreeTab(2); return true;
    case 4143: onSequenceCommand(); return true;
    case kScreenshotCommand: takeScreenshot(); return true;
    // The property follows the button's check state at the moment the command arrives, so the
    // button has to be toggled before the command is sent.
    case 4142: _control.setProperty(kVoiceTransmission, Variant::boolean(isButtonChecked(4142))); return true;
    case 4148: showRightPage(1); return true;
    case 4149: showRightPage(0); return true;
    case 4150: showRightPage(2); return true;
    case 4151: showRightPage(3); return true;
    default: break;
    }
    // The site handler is asked only when the favorite handler has declined the command.
    if (onFavoriteCommand(command) || onSiteCommand(command)) {
        return true;
    }
    if (onPlaybackCommand(command)) {
        return true;
    }
    // The eight ids 4108 to 4115 map to layout indexes 0 to 7, so 4110 selects layout 2. The range
    // test comes before the subtraction, which keeps the unsigned difference from wrapping.
    if (command >= 4108 && command <= 4115) {
        const int32_t layout = static_cast<int32_t>(command - 4108);
        if (_eventPopuper) {
            _eventPopuper->stopTimer();
            // The popuper gets the newly chosen layout as its return view, with the camera read
            // before setScreenLayout runs. Its timer is stopped first, so a pending popup timeout
            // does not replace the user's choice.
            _eventPopuper->setReturnView(_control.GetCamera(), layout);
        }
        setScreenLayout(layout);
        return true;
    }
    // The commands of the panels, the dialogs and the playback road come with them.
    return command >= 4096 && command <= 4158;
}

// Asks first, and any answer but Yes leaves the program running. After that the settings are
// stored, the sequencer stops, the connections end, and the dialog closes last.
void Zezoz2Dlg::closeProgram() {
    if (messageBox(this, languageText("IDS_CONFIRM_CLOSE"), productName(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    {
        // The inner block ends the batch's lifetime before the disconnection starts, so volume and
        // mute are already committed while the window waits for its connections.
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupAudioVolume, _volume);
        batch.database().setBool(kSetupAudioMuted, _muted);
        batch.commit(0);
    }
    LiveSequencer::getInstance()->stop();
    _control.setProperty(kMessageVisible, Variant::boolean(false));
    disconnectAndWait(kDisconnectLive | kDisconnectPlayback | kDisconnectSetup, 0);
    endDialog(IDOK);
}

// Ends the live and playback connections after a question. A remote setup connection is not in the
// mask, unlike in closeProgram.
void Zezoz2Dlg::disconnectCommand() {
    // When the program was started for a backup file, disconnecting means leaving it, and
    // closeProgram asks its own question.
    if (_commandLineInfo.service == zezoz2::CommandLineInfo::kServiceBackupFile) {
        closeProgram();
        return;
    }
    if (isSequenceRunning()) {
        // The sequence stops only on Yes; its connections end on either answer.
        if (messageBox(this, languageText("IDS_CONFIRM_STOP_SEQUENCE"), productName(), MB_YESNO | MB_ICONQUESTION) ==
            IDYES) {
            stopSequence();
        }
    } else if (messageBox(this, languageText("IDS_CONFIRM_DISCONNECT"), productName(), MB_YESNO | MB_ICONQUESTION) !=
               IDYES) {
        return;
    }
    disconnectAndWait(kDisconnectLive | kDisconnectPlayback, 5000);
}

// Moves the view by one page of tiles. With 4 tiles, 16 cameras and a page starting at camera 4,
// next selects 8 and previous selects 0; from camera 12, next would need 16, which is not below
// 16, so the page stays.
void Zezoz2Dlg::changePage(bool next) {
    const int32_t tiles = Layout::tilesOf(_layout);
    const int32_t first = Layout::firstCameraOfPage(_control.GetCamera(), _layout);
    int32_t camera = first;
    if (next && first + tiles < _control.GetMaxCameraCount()) {
        camera = first + tiles;
    } else if (!next && first - tiles >= 0) {
        camera = first - tiles;
    }
    // At the first or last page nothing is written and a running popup timer is left alone.
    if (camera != first) {
        if (_eventPopuper) {
            _eventPopuper->stopTimer();
        }
        _control.setProperty(kCamera, Variant::i2(static_cast<int16_t>(camera)));
    }
}

void Zezoz2Dlg::setupMenu() {
    ImageButton* control = button(4103);
    if (!control || !_setupMenu) {
        return;
    }
    // The menu opens at the lower left corner of its button; the button's rectangle is in client
    // coordinates and the popup needs screen coordinates.
    const CRect place = childRect(*control);
    const CPoint below = clientToScreen(CPoint(place.left, place.bottom));
    // A negative position means that nothing was picked. The position is turned into an item first
    // because the tests below go by item id, and ids need not follow the order of the menu.
    const int32_t position = _setupMenu->trackPopup(below.x, below.y, 0, false);
    const PopupMenuItem* item = position < 0 ? nullptr : _setupMenu->findItem(position, true);
    if (item && item->id == 0) {
        openSetup();
    }
    if (item && item->id == 1) {
        remoteSetup();
    }
    if (item && item->id == 2) {
        // Posted rather than called, so the menu handling has returned before the log-out begins.
        postMessage(getSafeHwnd(), WM_LOGOUT, 0, 0);
    }
}

void Zezoz2Dlg::onTimer(uint32_t id) {
    if (id == kSequenceTimer) {
        onSequenceTimer();
    } else if (id == kJumpTimer) {
        onJumpTimer();
    } else if (id == kEventPopupTimer) {
        // The timer can still fire when there is no popuper, so the pointer is checked here.
        if (_eventPopuper) {
            _eventPopuper->onTimer();
        }
    } else if (id == kBandwidthTimer) {
        // The two directions are added into one figure, and the repaint shows it without erasing
        // the background first.
        _bandwidth = doubleOf(_control.invoke(kUploadBps)) + doubleOf(_control.invoke(kDownloadBps));
        invalidate(false);
    }
}

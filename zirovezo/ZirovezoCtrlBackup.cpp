// The backup road: jobs handed to the four backup agents with the current playback client, their reports
// relayed to the host, the preview pictures drawn on the frame's tile, and the client put back where it
// was when a job ends.
#include <mutex>

#include "backup/BackupAgent.h"
#include "basekit/DebugOutput.h"
#include "codec/MediaFrame.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackMessages.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/PlaybackRules.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {

enum BackupMethod : DISPID { kStartBackup = 0x212, kCancelBackup = 0x213, kStartBackupAuth = 0x221, kBackupSectionSelected = 0x30A };
enum BackupEvent : DISPID { kPlaybackBackupProgress = 0x10F, kPlaybackBackupCompleted = 0x110 };

constexpr int32_t kBackupSucceeded = 0;

std::vector<Variant> emptyTriple() { return {Variant::text(L""), Variant::text(L""), Variant::text(L"")}; }

} // namespace

bool ZirovezoCtrl::callBackupMethod(DISPID id, const DispatchArguments& args) {
    switch (id) {
    case kStartBackup: startBackup(args, false); return true;
    case kStartBackupAuth: startBackup(args, true); return true;
    case kCancelBackup: cancelBackup(); return true;
    case kBackupSectionSelected: backupSectionSelected(args.ui4(0)); return true;
    default: return false;
    }
}

void ZirovezoCtrl::startBackup(const DispatchArguments& args, bool withPassword) {
    PlaybackClient* client = _playbackClient;
    const int32_t type = args.i4(0);
    if (!client || type < 0 || type >= static_cast<int32_t>(_backupAgents.size()) || !_backupAgents[type]) return;
    _backupAgent = _backupAgents[static_cast<size_t>(type)].get();
    client->stop();
    const std::string password = withPassword ? platform::sys::wideToAnsi(args.text(6)) : std::string();
    _backupAgent->start(platform::sys::wideToAnsi(args.text(1)), automationInterval(args.date(2), args.date(3)), this,
                        client, BitMask32(args.ui4(4)), args.boolean(5), withPassword, password);
}

void ZirovezoCtrl::cancelBackup() {
    if (!_backupAgent || _backupAgent->state() == BackupAgent::Idle) return;
    _backupAgent->cancel();
}

void ZirovezoCtrl::backupSectionSelected(uint32_t section) {
    if (_backupAgent) _backupAgent->selectSection(section);
}

void ZirovezoCtrl::abortBackupOnClose() {
    if (_backupAgent && _backupAgent->state() != BackupAgent::Idle) _backupAgent->sessionLost();
}

void ZirovezoCtrl::onBackupCompleted(int32_t result) {
    PlaybackClient* client = _playbackClient;
    if (client && _backupAgent) {
        const std::array<uint32_t, 5>& saved = _backupAgent->resumePosition();
        PlaybackRequest request;
        request.kind = PlaybackRequest::JUMP_TO_POSITION;
        request.position = MediaPosition(saved[0], saved[1], saved[2]);
        request.mediaId = uint64_t{saved[3]} | uint64_t{saved[4]} << 32;
        jumpPlayback(request);
    }
    std::vector<Variant> args = emptyTriple();
    args.push_back(Variant::i4(result));
    fire(kPlaybackBackupCompleted, args);
}

void ZirovezoCtrl::backupStarted() {
    std::vector<Variant> args = emptyTriple();
    args.push_back(Variant::i4(0));
    fire(kPlaybackBackupProgress, args);
}

void ZirovezoCtrl::backupSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                     const SectionIds& sections) {
    postSectionList(WM_BACKUP_SECTION_LIST, handle, channels, interval, sections);
}

void ZirovezoCtrl::backupSucceeded() {
    if (_window) platform::ui::postMessage(_window->getSafeHwnd(), WM_BACKUP_DONE, 0, kBackupSucceeded);
    debugPrintln("BACKUP_SUCCEEDED");
}

void ZirovezoCtrl::backupFailed(int32_t reason) {
    if (_window) platform::ui::postMessage(_window->getSafeHwnd(), WM_BACKUP_DONE, 0, backupResult(reason));
}

void ZirovezoCtrl::backupProgress(int32_t percent) {
    std::vector<Variant> args = emptyTriple();
    args.push_back(Variant::i4(percent));
    postEvent(kPlaybackBackupProgress, args);
}

void ZirovezoCtrl::backupVideoFrame(const MediaFrame& frame) {
    if (!_screen || !_playbackDecoder) return;
    const int32_t tile = frame.channel();
    if (tile < 0 || tile >= _screen->getCameraCount()) return;
    FrameDecoder::Picture picture;
    if (!_playbackDecoder->decodePicture(tile, frame, picture)) return;
    std::lock_guard<Mutex> guard(_screen->mutex());
    if (frame.hasExtension(CameraTitleTag)) _screen->setTitle(frameTitle(frame), tile);
    _screen->setDateTime(tile, frame.dateTime());
    drawPicture(tile, frame, picture, false);
}

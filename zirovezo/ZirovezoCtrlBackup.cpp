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

// Posted by backupSucceeded as is, while failures go through backupResult first.
constexpr int32_t kBackupSucceeded = 0;

// Three empty strings and the percent or result.
std::vector<Variant> backupArguments(int32_t value) {
    return {Variant::text(L""), Variant::text(L""), Variant::text(L""), Variant::i4(value)};
}

} // namespace

// False means the id belongs to no backup method. True means the id was recognised, not that a
// backup began: startBackup can still turn the call down without a word.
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
    const int32_t type = args.i4(0);
    // A missing client, a type outside the agent table or an empty slot in it ends the call with
    // no event fired, so the host gets no completion for such a request.
    if (!_playbackClient || type < 0 || type >= static_cast<int32_t>(_backupAgents.size()) || !_backupAgents[type]) return;
    _backupAgent = _backupAgents[static_cast<size_t>(type)].get();
    BackupJob job{_backupAgent,
                  platform::sys::wideToAnsi(args.text(1)),
                  automationInterval(args.date(2), args.date(3)),
                  args.ui4(4),
                  args.boolean(5),
                  withPassword,
                  withPassword ? platform::sys::wideToAnsi(args.text(6)) : std::string()};
    if (!backupMayStart()) {
        // The newest job waits; one that waited already ends as cancelled.
        if (_waitingBackup) dropWaitingBackup(backupResult(BackupAgent::Cancelled));
        _waitingBackup = std::move(job);
        return;
    }
    runBackup(std::move(job));
}

// The client is looked up here and not kept in the job, because a job may have waited since it was
// made. If the client has gone by then, the job ends here without an event.
void ZirovezoCtrl::runBackup(BackupJob job) {
    PlaybackClient* client = _playbackClient;
    if (!client) return;
    // Playback is stopped before the agent is handed the same client.
    client->stop();
    job.agent->start(job.target, job.interval, this, client, BitMask32(job.channels), job.preview, job.withPassword,
                     job.password);
}

// Does nothing unless onBackupCompleted has a jump back pending, so a stop that has another cause
// does not release the waiting job. The flag is cleared first, which makes a repeated call
// harmless.
void ZirovezoCtrl::jumpBackEnded() {
    if (!_jumpingBack) return;
    _jumpingBack = false;
    startWaitingBackup();
}

void ZirovezoCtrl::startWaitingBackup() {
    if (!_waitingBackup || !backupMayStart()) return;
    std::optional<BackupJob> job;
    // The swap leaves _waitingBackup empty before the job runs. Moving out of the optional would
    // leave it engaged with a moved-from job, and the next check would take that for a waiting
    // one.
    job.swap(_waitingBackup);
    runBackup(std::move(*job));
}

// Gives the host a full pair of events, progress 0 and then the completion, for a job that never
// reached its agent. The slot is emptied before they fire, so a host that calls back from its
// handler finds no waiting job.
void ZirovezoCtrl::dropWaitingBackup(int32_t result) {
    _waitingBackup.reset();
    backupStarted();
    fire(kPlaybackBackupCompleted, backupArguments(result));
}

void ZirovezoCtrl::cancelBackup() {
    // A waiting job is cancelled first and the running one is left alone; stopping that one as
    // well takes a second call.
    if (_waitingBackup) {
        dropWaitingBackup(backupResult(BackupAgent::Cancelled));
        return;
    }
    if (!_backupAgent || _backupAgent->state() == BackupAgent::Idle) return;
    _backupAgent->cancel();
}

void ZirovezoCtrl::backupSectionSelected(uint32_t section) {
    if (_backupAgent) _backupAgent->selectSection(section);
}

void ZirovezoCtrl::abortBackupOnClose() {
    // No stop of the jump back comes any more.
    _jumpingBack = false;
    // The waiting job goes before the agent is told that the session is lost, so a completion that
    // follows has nothing left to start.
    if (_waitingBackup) dropWaitingBackup(backupResult(BackupAgent::NetworkDisconnected));
    if (_backupAgent && _backupAgent->state() != BackupAgent::Idle) _backupAgent->sessionLost();
}

// Ends a job in this order: uncount the posted message, send the client back to its saved
// position, tell the host, then see to the waiting job. With a client, that last step is left to
// jumpBackEnded.
void ZirovezoCtrl::onBackupCompleted(int32_t result) {
    // Cleanup zeroes the ends still posted.
    if (_backupsEnding > 0) --_backupsEnding;
    PlaybackClient* client = _playbackClient;
    if (client && _backupAgent) {
        const std::array<uint32_t, 5>& saved = _backupAgent->resumePosition();
        PlaybackRequest request;
        request.kind = PlaybackRequest::JUMP_TO_POSITION;
        request.position = MediaPosition(saved[0], saved[1], saved[2]);
        // The media id is kept as two 32-bit halves, low one first: saved[3] = 5 and saved[4] = 1
        // give 4294967301. The high half is widened before the shift, since shifting a 32-bit
        // value by 32 is undefined.
        request.mediaId = uint64_t{saved[3]} | uint64_t{saved[4]} << 32;
        jumpPlayback(request);
        _jumpingBack = true;
    }
    fire(kPlaybackBackupCompleted, backupArguments(result));
    // Without a client no jump back ends the wait.
    if (!_jumpingBack) startWaitingBackup();
}

void ZirovezoCtrl::backupStarted() {
    fire(kPlaybackBackupProgress, backupArguments(0));
}

void ZirovezoCtrl::backupSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                     const SectionIds& sections) {
    postSectionList(WM_BACKUP_SECTION_LIST, handle, channels, interval, sections);
}

void ZirovezoCtrl::backupSucceeded() {
    postBackupDone(kBackupSucceeded);
    debugPrintln("BACKUP_SUCCEEDED");
}

void ZirovezoCtrl::backupFailed(int32_t reason) {
    postBackupDone(backupResult(reason));
}

// The end of a job travels as a window message and is counted until onBackupCompleted takes it off
// again. With no window nothing is posted, so nothing is counted either.
void ZirovezoCtrl::postBackupDone(int32_t result) {
    if (!_window) return;
    // Counted before posting, so the message cannot be handled ahead of its own count.
    ++_backupsEnding;
    platform::ui::postMessage(_window->getSafeHwnd(), WM_BACKUP_DONE, 0, result);
}

void ZirovezoCtrl::backupProgress(int32_t percent) {
    postEvent(kPlaybackBackupProgress, backupArguments(percent));
}

void ZirovezoCtrl::backupVideoFrame(const MediaFrame& frame) {
    if (!_screen || !_playbackDecoder) return;
    const int32_t tile = frame.channel();
    if (tile < 0 || tile >= _screen->getCameraCount()) return;
    FrameDecoder::Picture picture;
    // Decoding comes before the lock, which is then held just for the title, the time and the
    // drawing. A frame that does not decode leaves the tile as it was.
    if (!_playbackDecoder->decodePicture(tile, frame, picture)) return;
    std::lock_guard<Mutex> guard(_screen->mutex());
    // A frame without the title tag keeps the title the tile already has.
    if (frame.hasExtension(CameraTitleTag)) _screen->setTitle(frameTitle(frame), tile);
    _screen->setDateTime(tile, frame.dateTime());
    drawPicture(tile, frame, picture, false);
}

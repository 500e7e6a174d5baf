/*
 * Drives a backup as a state machine: start leads from Idle to AwaitingSections, a single section
 * or the host's pick to Jumping, the jump's stop notice to Recording, and the next stop notice to
 * the end. The calls of host and client change the state under _mutex and pass frames to the
 * writer hooks while a backup runs. Code that wants the playback stopped only marks it with
 * stopPlayback; issuePendingStop sends the request once the mutex is free. Endings run through
 * fail or finish, which give the listener back and settle the output before end tells the host.
 */
#include "backup/BackupAgent.h"

#include <chrono>

#include "backup/BackupTarget.h"
#include "backup/IBackupListener.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "codec/MediaFrame.h"
#include "protocol/playback/PlayRequest.h"
#include "protocol/playback/PlaybackClient.h"

namespace {
constexpr uint32_t kStopUserRequest = 1;
constexpr uint32_t kStopStep = 4;
constexpr uint32_t kStopOverwritten = 5;
constexpr uint32_t kStopEndOfRequest = 10;
constexpr uint32_t kJumpSelector = 0;
constexpr uint32_t kPlaySelector = 7;

// Failures are only logged, so a file that cannot be deleted neither keeps its companions from
// being tried nor stops the report to the host.
void removeIfPresent(const std::string& path) {
    try {
        if (File::exists(path) && !File::remove(path)) {
            debugPrintln("BackupAgent: cannot delete %s", path.c_str());
        }
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    }
}
} // namespace

// Each entry point creates its Call before it locks _mutex. Locals are destroyed in reverse order,
// so _mutex is released before the count drops and the destructor may go on to destroy it.
BackupAgent::Call::Call(BackupAgent& agent) : _agent(agent) {
    std::lock_guard<std::mutex> guard(_agent._callsMutex);
    ++_agent._calls;
}

BackupAgent::Call::~Call() {
    std::lock_guard<std::mutex> guard(_agent._callsMutex);
    // The notice is given with _callsMutex still held: the waiting destructor cannot return, and
    // so cannot destroy the condition variable, until this guard lets go.
    if (--_agent._calls == 0) {
        _agent._callsDone.notify_all();
    }
}

// Must not run on a thread that is itself inside one of the agent's calls, as it would wait for
// its own count to drop. The stop requests are waited for afterwards, when the futures from
// std::async are destroyed with _stopRequests.
BackupAgent::~BackupAgent() {
    std::unique_lock<std::mutex> guard(_callsMutex);
    _callsDone.wait(guard, [this] { return _calls == 0; });
}

bool BackupAgent::start(const std::string& targetPath, const Interval& interval, IBackupListener* listener,
                        PlaybackClient* client, const BitMask32& channels, bool preview, bool passwordGiven,
                        const std::string& password) {
    const Call call(*this);
    MutexLock guard(_mutex);
    if (_state != Idle) {
        debugPrintln("BackupAgent::start: a backup is still running");
        return false;
    }
    // The host hears of the start before the target is touched, so a failed preparation reaches it
    // as a failure of a backup it already knows.
    listener->backupStarted();
    _targetPath = targetPath;
    _outputPath = targetPath;
    _listener = listener;
    _client = client;
    // Taken before the agent installs itself below; fail and finish hand the client back to this
    // listener. Setting it this early also lets fail work when the preparation goes wrong.
    _previousListener = client->listener();
    _channels = channels;
    _interval = interval;
    _preview = preview;
    _passwordGiven = passwordGiven;
    _password = password;
    _progress = 0;
    _keyFrameSeen = false;
    _stopPending = false;
    const MediaPosition position = client->position();
    const uint64_t mediaId = client->mediaId();
    // The low half of the media id comes first: 0x0000000500000007 is stored as 7, then 5.
    _resumePosition = {position.word(0), position.word(1), position.word(2), static_cast<uint32_t>(mediaId),
                       static_cast<uint32_t>(mediaId >> 32)};

    bool prepared = false;
    try {
        // An old target has to be gone before the writer prepares its output; if it cannot be
        // deleted, the writer is not asked at all.
        if (!File::exists(targetPath) || File::remove(targetPath)) {
            prepared = implPrepareToStart(targetPath, client->maxMediaSize());
        } else {
            debugPrintln("BackupAgent::start: cannot delete %s", targetPath.c_str());
        }
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    } catch (...) {
        debugPrintln("BackupAgent::start: preparing %s failed", targetPath.c_str());
    }
    if (!prepared) {
        fail(WriteFailure);
        return false;
    }
    // State and listener are set before the list is requested, because playbackSectionList ignores
    // a list that arrives in any state but AwaitingSections.
    _state = AwaitingSections;
    client->setListener(this);
    client->setBackupMode(true);
    client->requestSectionList(interval, channels);
    return true;
}

void BackupAgent::cancel() {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        switch (_state) {
        case Idle:
            return;
        case AwaitingSections:
            // No section plays: no stop notice is coming.
            fail(Cancelled);
            return;
        default:
            // The backup is not over yet: playbackStopped reports Cancelled when the client's stop
            // notice arrives.
            stopPlayback(Cancelling);
        }
    }
    // issuePendingStop locks _mutex itself, hence the inner block that releases it first. The
    // frame callbacks follow the same pattern.
    issuePendingStop();
}

void BackupAgent::selectSection(uint32_t section) {
    const Call call(*this);
    MutexLock guard(_mutex);
    if (_state != AwaitingSections) {
        return;
    }
    if (section == 0) {
        fail(Cancelled);
        return;
    }
    _state = Jumping;
    requestPlayback(PlayRequest::JUMP, section, kJumpSelector);
}

void BackupAgent::sessionLost() {
    const Call call(*this);
    MutexLock guard(_mutex);
    if (_state != Idle) {
        // Ends at once instead of going through stopPlayback, since a closed session is not waited
        // on for a stop notice.
        fail(NetworkDisconnected);
    }
}

void BackupAgent::playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                      const SectionIds& sections) {
    const Call call(*this);
    MutexLock guard(_mutex);
    if (_state != AwaitingSections) {
        return;
    }
    if (sections.empty()) {
        fail(NoData);
    } else if (sections.size() == 1) {
        _state = Jumping;
        requestPlayback(PlayRequest::JUMP, sections.front(), kJumpSelector);
    } else {
        // The state stays AwaitingSections, which is what lets selectSection accept the host's
        // pick or cancel end the backup directly.
        _listener->backupSectionList(handle, channels, interval, sections);
    }
}

void BackupAgent::playbackAudioFrame(int32_t, const MediaFrame& frame) {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        if (_state == Idle) {
            return;
        }
        writeFrame(frame);
    }
    issuePendingStop();
}

void BackupAgent::playbackVideoFrame(int32_t, bool flag, int32_t, const MediaFrame& frame) {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        if (_state == Idle || !flag) {
            return;
        }
        // Recording has to begin with a frame of sequence 0, the key frame the later ones build
        // on. Video before it is dropped; audio, text and data are not held back by this test.
        if (!_keyFrameSeen) {
            if (frame.sequence() != 0) {
                return;
            }
            _keyFrameSeen = true;
        }
        writeFrame(frame);
    }
    issuePendingStop();
}

void BackupAgent::playbackTextIn(int32_t, const TextInFrame& frame) {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        if (_state == Idle) {
            return;
        }
        if (implWriteTextIn(frame) != 0) {
            stopPlayback(TargetFull);
        }
    }
    issuePendingStop();
}

void BackupAgent::playbackData(int32_t, bool flag, int32_t, const MediaFrame& frame) {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        if (_state == Idle || !flag) {
            return;
        }
        if (implWriteData(frame) != 0) {
            stopPlayback(TargetFull);
        }
    }
    issuePendingStop();
}

void BackupAgent::playbackStopped(int32_t, uint32_t reason) {
    const Call call(*this);
    {
        MutexLock guard(_mutex);
        debugPrintln("BackupAgent::playbackStopped(reason = %d)", static_cast<int32_t>(reason));
        // The state decides what a stop means. In Jumping, kStopStep says the jump has arrived and
        // playing can begin, while any other reason means no data. In Cancelling, TargetFull and
        // WriteFailed the outcome is already settled and the reason is not consulted. A notice in
        // Idle or AwaitingSections changes nothing.
        switch (_state) {
        case Jumping:
            if (reason == kStopStep) {
                _state = Recording;
                requestPlayback(PlayRequest::PLAY, 1, kPlaySelector);
            } else {
                fail(NoData);
            }
            break;
        case Recording:
            // This test must precede the next one: a client that supports network failure reports
            // uses the user-request reason for a lost connection, while for other clients the same
            // reason is a normal end.
            if (reason == kStopUserRequest && _client->backupNetworkFailSupported()) {
                fail(NetworkError);
            } else if (reason == kStopEndOfRequest || reason == kStopUserRequest) {
                finish();
                debugPrintln("~~~~~~~~~backup end(reason=%d)", static_cast<int32_t>(reason));
            } else if (reason == kStopOverwritten) {
                fail(Overwritten);
            } else {
                fail(NoData);
            }
            break;
        case Cancelling:
            fail(Cancelled);
            break;
        case TargetFull:
            debugPrintln("############### stop!!!!!");
            fail(TargetFullReason);
            break;
        case WriteFailed:
            fail(WriteFailure);
            break;
        default:
            break;
        }
    }
    issuePendingStop();
}

uint64_t BackupAgent::fileSizeLimit(const std::string& path) {
    return backuptarget::fileSizeLimit(path);
}

uint64_t BackupAgent::freeSpace(const std::string& path) {
    std::string folder = File::directoryOf(path);
    // A path that directoryOf gives back unchanged is measured in the current folder, and an empty
    // result means the root.
    if (folder == path) {
        folder = ".";
    } else if (folder.empty()) {
        folder = "/";
    }
    return File::freeSize(folder);
}

void BackupAgent::deleteOutput() {
    removeIfPresent(_outputPath);
    if (backuptarget::aviExtensionAt(_outputPath) != std::string::npos) {
        removeIfPresent(backuptarget::companionPath(_outputPath, "srt"));
        removeIfPresent(backuptarget::companionPath(_outputPath, "smi"));
    }
}

// A full target or a write error lets the playback stop first and is reported by playbackStopped;
// any other failure reason ends the backup on the spot. The preview gets key frames only, after
// they were written.
void BackupAgent::writeFrame(const MediaFrame& frame) {
    const int32_t result = implWriteMediaFrame(frame);
    if (result == kWritten) {
        if (_preview && frame.mediaType() == VideoMedia && frame.sequence() == 0) {
            _listener->backupVideoFrame(frame);
        }
        reportProgress(frame);
    } else if (result == TargetFullReason) {
        stopPlayback(TargetFull);
    } else if (result == WriteFailure) {
        stopPlayback(WriteFailed);
    } else {
        fail(result);
    }
}

void BackupAgent::reportProgress(const MediaFrame& frame) {
    const int64_t span = _interval.getEnd().secondsBetween(_interval.getBegin());
    const int64_t done = frame.dateTime().secondsBetween(_interval.getBegin());
    // The added second avoids a division by zero when begin and end are equal, and keeps the last
    // second below 100: with a span of 59, second 30 gives 3000 / 60 = 50 and second 59 gives 98.
    // Only a higher percentage is reported, so the host never sees it fall.
    const int64_t percent = done * 100 / (span + 1);
    if (percent > _progress) {
        _progress = static_cast<int32_t>(percent);
        _listener->backupProgress(_progress);
    }
}

void BackupAgent::requestPlayback(uint32_t playType, uint32_t argument, uint32_t streams) {
    _client->requestPlay(
        PlayRequest(playType, _interval, _channels, PlayRequest::FORWARD, argument, streams));
}

// Needs _mutex held, and the caller must run issuePendingStop after releasing it, or the client is
// never asked to stop.
void BackupAgent::stopPlayback(State state) {
    _state = state;
    _stopPending = true;
}

void BackupAgent::issuePendingStop() {
    MutexLock guard(_mutex);
    if (!_stopPending) {
        return;
    }
    // Cleared under the lock, so when several threads get here only one sends the request.
    _stopPending = false;
    // On a thread of its own: the client's network thread may hold the client's machine while it waits
    // for room in the queue that this dispatcher thread empties.
    std::erase_if(_stopRequests, [](const std::future<void>& request) {
        // Only finished requests are dropped, because destroying the future of a running
        // std::async task would block here until it ends.
        return request.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The task works on its own copy of the pointer and so reads no field of the agent without the
    // lock.
    PlaybackClient* client = _client;
    _stopRequests.push_back(std::async(std::launch::async, [client] { client->stop(); }));
}

void BackupAgent::giveListenerBack() {
    _client->setListener(_previousListener);
}

// For the reasons listed in the switch, the recording made so far is worth keeping. NoData and
// WriteFailure discard it, as does an output that holds no frame. The listener goes back first,
// while the output is still being closed.
void BackupAgent::fail(int32_t reason) {
    giveListenerBack();
    switch (reason) {
    case TargetFullReason:
    case Overwritten:
    case Cancelled:
    case NetworkDisconnected:
    case NetworkError:
        if (implHasOutput()) {
            // What was written stays, closed so that it plays, unless closing fails.
            if (closeOutput()) {
                end(reason);
                return;
            }
            reason = WriteFailure;
        }
        break;
    default:
        break;
    }
    discardOutput(reason);
    end(reason);
}

void BackupAgent::finish() {
    if (!implHasOutput()) {
        // Nothing was written: no data, and no empty shell left behind.
        fail(NoData);
        return;
    }
    giveListenerBack();
    if (closeOutput()) {
        end(kSucceeded);
        return;
    }
    // An output that could not be closed is not kept, even though the playback itself ended well.
    discardOutput(WriteFailure);
    end(WriteFailure);
}

void BackupAgent::end(int32_t reason) {
    // Set before the callback, so a host that looks at state() from inside it already finds the
    // agent idle.
    _state = Idle;
    if (reason == kSucceeded) {
        _listener->backupSucceeded();
    } else {
        _listener->backupFailed(reason);
    }
}

// Exceptions of the hook stop here and become false, so fail and finish still get to end and the
// host hears an outcome.
bool BackupAgent::closeOutput() {
    try {
        return implFinish();
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    } catch (...) {
        debugPrintln("BackupAgent: closing %s failed", _outputPath.c_str());
    }
    return false;
}

void BackupAgent::discardOutput(int32_t reason) {
    try {
        implAbort(reason);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    } catch (...) {
        debugPrintln("BackupAgent: closing %s after a failure failed", _outputPath.c_str());
    }
    // Runs after the catch blocks, so the files are deleted even when implAbort throws.
    deleteOutput();
}

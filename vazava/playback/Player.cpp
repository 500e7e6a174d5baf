/*
 * Runs playback requests one at a time on a worker thread and hands the elements read to a
 * listener. Callers pass a PlaybackMessage to request(), which ends a running request first and
 * then fills a one-slot mailbox; run() empties it, carryOut() prepares the result set and
 * dispatch() picks the impl method. _state goes from Running to Idle, by way of StopRequested when
 * pause() cuts in, and notifyPaused() both sets Idle and reports the reason. start() and
 * enterPlayback() come before the requests, leavePlayback() or stop() after them.
 */
#include "vazava/playback/Player.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstring>
#include <exception>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/EventElement.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/aio/IOException.h"
#include "vazava/util/SourceName.h"

namespace {

void logDebug(const char* text) { DefaultLogHandler::instance()->log(ILogHandler::Debug, text, nullptr); }

bool isVideo(const TimelineElement& element) { return element.mediaType() == 0; }

// Video, text-in and data carry their own mask; audio is matched by its second mask.
bool hasOwnMask(const TimelineElement& element) {
    return element.mediaType() == 0 || element.mediaType() == 3 || element.mediaType() == 4;
}

int32_t lowestChannel(const BitMask32& mask) {
    for (int32_t channel = 0; channel < 32; ++channel) {
        if (mask.test(channel)) {
            return channel;
        }
    }
    return 0;
}

#define TRACE_ENTRY() debugPrintln("[%s,%s,%d]", sourceName(__FILE__), __func__, __LINE__)
#define TRACE_EXIT(reason) debugPrintln("[%s,%s,%d] stopReason : %d", sourceName(__FILE__), __func__, __LINE__, (reason))

} // namespace

Player::Player(const char* name) : _thread(name, *this) {}

Player::~Player() { stop(); }

void Player::start(IPlayerListener* listener, bool lookahead, bool frameSkipping) {
    _listener = listener;
    _lookahead = lookahead;
    _frameSkipping = frameSkipping;
    _started = true;
    _thread.start();
}

// Does nothing unless started, so the destructor can follow an explicit stop(). leavePlayback()
// comes first to end a running request, because the worker takes Quit only once it is back at the
// mailbox.
void Player::stop() {
    if (!_started) {
        return;
    }
    leavePlayback();
    PlaybackMessage quit;
    quit.kind = PlaybackMessage::Quit;
    // Without Quit the worker would not leave run() and join() would not return, so the post is
    // repeated until it gets in.
    while (!post(quit, 1000)) {
    }
    _thread.join();
    _started = false;
}

// Opens a new result set placed at the end of the storage. With a null storage the old one is
// still closed and none is made, so later requests end with NothingToDo.
void Player::enterPlayback(Storage* storage) {
    if (_listener == nullptr) {
        logDebug("Player::enterPlayback - wrong _listener");
    }
    if (_resultSet) {
        logDebug("Player::enterPlayback - wrong _resultSet");
        _resultSet->close();
        _resultSet.reset();
    }
    if (storage == nullptr) {
        logDebug("Player::enterPlayback - wrong storage");
        return;
    }
    _storage = storage;
    _state = Idle;
    _resultSet = storage->createResultSet();
    _resultSet->initToEnd(storage, _frameSkipping);
}

// The pause waits for the worker to go idle, since the worker uses _resultSet without a lock and
// it is about to be destroyed.
void Player::leavePlayback() {
    pause(false);
    if (_resultSet) {
        _resultSet->close();
        _resultSet.reset();
    }
}

// Waits up to the given time for the slot to be empty. The predicate is checked again after a
// wake-up, so a spurious one does no harm. False means the message was not stored.
bool Player::post(const PlaybackMessage& message, int milliseconds) {
    std::unique_lock<std::mutex> lock(_mailboxMutex);
    if (!_notFull.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !_mailbox; })) {
        return false;
    }
    _mailbox = message;
    _notEmpty.notify_one();
    return true;
}

PlaybackMessage Player::take() {
    std::unique_lock<std::mutex> lock(_mailboxMutex);
    _notEmpty.wait(lock, [this] { return _mailbox.has_value(); });
    PlaybackMessage message = *_mailbox;
    _mailbox.reset();
    _notFull.notify_one();
    return message;
}

// Pause does not enter the mailbox: it acts at once on the caller's thread, because the worker
// reads the mailbox only after the running request has ended.
void Player::request(const PlaybackMessage& message) {
    if (message.kind == PlaybackMessage::Pause) {
        pause(true);
        return;
    }
    bool running = false;
    {
        // Held for the read alone: pause() locks _mutex itself, and a std::mutex must not be
        // locked twice by one thread.
        std::lock_guard<std::mutex> lock(_mutex);
        running = _state != Idle;
    }
    if (running) {
        pause(false);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Set before posting, so that a pause() arriving before the worker picks the message
            // up does not see Idle and return. It is set again on each try, because the end of an
            // earlier request may have put back Idle meanwhile.
            _state = Running;
        }
        if (post(message, 1000)) {
            return;
        }
        // A failed post takes about 1000 ms, so the request is dropped after three or so tries.
        // _state goes back to Idle so that later pauses do not wait for it.
        if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(3000)) {
            logDebug(FormatableBuffer<64>("Player::request - timeout %d sec", 3).getString());
            std::lock_guard<std::mutex> lock(_mutex);
            _state = Idle;
            return;
        }
        logDebug("Player::request - thread yield");
        Thread::yield();
    }
}

// Asks the worker to stop and waits up to ten seconds for Idle, which notifyPaused() signals; the
// wait releases _mutex meanwhile. It must not be called on the worker while a request runs, for
// instance from onElements(), because that thread is the one that has to set Idle. It can return
// before onPaused() has been called.
void Player::pause(bool user) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (_state == Idle) {
        return;
    }
    _userPause = user;
    _state = StopRequested;
    if (_stopped.wait_for(lock, std::chrono::milliseconds(10000), [this] { return _state == Idle; })) {
        debugPrintln("ALREADY STOPPED!!!");
    }
}

bool Player::stopRequested() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _state == StopRequested;
}

// A Stopped caused by pause(false), that is by a new request or by leavePlayback(), is reported as
// StoppedByPlayer; other reasons pass unchanged. _userPause then goes back to true, so a later
// stop caused by the listener refusing elements stays Stopped.
void Player::notifyPaused(const PlaybackMessage& message, int32_t reason) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _state = Idle;
        if (!_userPause && reason == IPlayerListener::Stopped) {
            reason = IPlayerListener::StoppedByPlayer;
        }
        _userPause = true;
        _stopped.notify_all();
    }
    debugPrintln("Player::notifyPaused!!! %d", reason);
    // Called without _mutex, so a listener that calls request() from onPaused() finds _state Idle
    // and does not lock against itself.
    if (_listener != nullptr) {
        _listener->onPaused(message, reason);
    }
}

// The listener refuses a batch by returning false. The result set then seeks back to where the
// last accepted batch left it, so the refused elements can be read again. Without a listener a
// batch counts as accepted.
bool Player::deliver(const PlaybackMessage& message, ElementList& list, const PagePosition& position) {
    if (_listener != nullptr) {
        ElementBatch batch{_resultSet.get(), &list, &position};
        if (!_listener->onElements(message, batch)) {
            _resultSet->seek(_lastPosition);
            return false;
        }
    }
    _lastPosition = _resultSet->currentPosition();
    return true;
}

void Player::deliverAndReport(const PlaybackMessage& message, ElementList& list, const PagePosition& position) {
    notifyPaused(message, deliver(message, list, position) ? IPlayerListener::Finished : IPlayerListener::Stopped);
}

int32_t Player::endReason(int32_t stopReason) const {
    return stopReason == ResultSet::PositionInvalid ? IPlayerListener::Overwritten : IPlayerListener::Finished;
}

bool Player::matches(const TimelineElement& element) const {
    return (hasOwnMask(element) ? element.mask() : element.secondaryMask()).overlaps(_mask);
}

void Player::run() {
    for (;;) {
        PlaybackMessage message = take();
        if (message.kind == PlaybackMessage::Quit) {
            return;
        }
        carryOut(message);
    }
}

// Applies the section and then the position before the kind is looked at, so the impl methods
// start from the requested place. Exceptions are turned into a reason for notifyPaused(), because
// otherwise _state would not return to Idle and the next pause() would wait its full ten seconds.
void Player::carryOut(PlaybackMessage& message) {
    try {
        if (_listener != nullptr) {
            _listener->onRequest(message);
        }
        if (!_resultSet) {
            notifyPaused(message, IPlayerListener::NothingToDo);
            return;
        }
        // Taken before the section and position are applied, as the place deliver() seeks to if
        // the first batch is refused.
        _lastPosition = _resultSet->currentPosition();
        if (message.sectionID != 0) {
            _resultSet->selectSection(message.sectionID);
        }
        if (message.position.number() != 0) {
            _resultSet->seek(message.position);
        }
        if (message.mask.isEmpty()) {
            notifyPaused(message, IPlayerListener::NothingToDo);
            return;
        }
        _mask = message.mask;
        dispatch(message);
    } catch (const VazavaException& e) {
        notifyPaused(message, e.getCode() == VazavaException::PageOverwritten ? IPlayerListener::Overwritten
                                                                                : IPlayerListener::StorageError);
    } catch (const IOException& e) {
        DefaultLogHandler::instance()->log(ILogHandler::Error, e.getMessage(), nullptr);
        logDebug(FormatableBuffer<512>("at %s", e.getFunction()).getString());
        logDebug(FormatableBuffer<512>("%s:%d", e.getFile(), static_cast<int>(e.getLine())).getString());
        logDebug(FormatableBuffer<512>("FILE: %s", _resultSet && _storage ? _storage->path().c_str() : "unknown")
                     .getString());
        logDebug(FormatableBuffer<64>("OFFSET: %" PRIu64, e.offset()).getString());
        logDebug(FormatableBuffer<64>("LENGTH: %u", e.length()).getString());
        notifyPaused(message, IPlayerListener::ReadError);
    } catch (const Exception& e) {
        // Any other failure ends the request; the thread goes on with the next one.
        debugPrintExceptionln(e);
        notifyPaused(message, IPlayerListener::StorageError);
    } catch (...) {
        notifyPaused(message, IPlayerListener::StorageError);
    }
}

void Player::dispatch(const PlaybackMessage& message) {
    const int32_t speed = message.speed < 1 ? 1 : message.speed;
    switch (message.kind) {
    case PlaybackMessage::Play:
        if (message.direction == PlaybackMessage::Forward) {
            // With frame skipping, speeds up to 8 are thinned inside implPlay(); otherwise a speed
            // above 1 shows key frames alone. Speed 4 with skipping goes to implPlay(), speed 2
            // without it and speed 16 go to implFast().
            if (speed == 1 || (_frameSkipping && speed <= 8)) {
                implPlay(message);
            } else {
                implFast(message, true);
            }
        } else if (_mask.getFlags() != 0 && (_mask.getFlags() & (_mask.getFlags() - 1)) == 0 && _frameSkipping &&
                   speed <= 8) {
            // Reverse play needs a single channel. flags & (flags - 1) clears the lowest set bit,
            // so 4 & 3 is 0 for one channel, while 6 & 5 is 4 for two.
            implReversePlay(message);
        } else {
            implFast(message, false);
        }
        break;
    case PlaybackMessage::FastForward:
        implFast(message, true);
        break;
    case PlaybackMessage::Step:
        implStep(message, message.direction == PlaybackMessage::Forward);
        break;
    case PlaybackMessage::JumpToBegin:
        implJumpToBegin(message);
        break;
    case PlaybackMessage::JumpToEnd:
        implJumpToEnd(message);
        break;
    case PlaybackMessage::JumpToTime:
        implJumpToTime(message);
        break;
    case PlaybackMessage::JumpToPosition:
        implJumpToPosition(message);
        break;
    case PlaybackMessage::JumpToEvent:
        implJumpToChecked(message, _resultSet->seek(message.position));
        break;
    case PlaybackMessage::JumpToMediaID:
        implJumpToChecked(message, _resultSet->seekBeforeMediaID(message.mediaID, message.mask));
        break;
    case PlaybackMessage::JumpAtOrAfterMediaID:
        implJumpToChecked(message, _resultSet->seekAtOrAfterMediaID(message.mediaID, message.mask));
        break;
    case PlaybackMessage::JumpToCurrent:
        implJumpToCurrent(message);
        break;
    case PlaybackMessage::JumpToEventWithTime:
        implJumpToEventWithTime(message);
        break;
    case PlaybackMessage::JumpToNearPosition:
        implJumpToNearPosition(message);
        break;
    default:
        debugPrintln("Unknown PlaybackMessage, %d", static_cast<int>(message.kind));
        // An unknown kind is not reported to the listener, but _state must still return to Idle or
        // a pause() would wait in vain.
        std::lock_guard<std::mutex> lock(_mutex);
        _state = Idle;
        _stopped.notify_all();
        break;
    }
}

// Reads a group of elements at a time until the data ends, the listener refuses or a stop is asked
// for. stopRequested() is polled on every round, skipped groups included, so that a waiting
// pause() is answered soon.
void Player::implPlay(const PlaybackMessage& message) {
    TRACE_ENTRY();
    const uint32_t speed = message.speed < 1 ? 1 : static_cast<uint32_t>(message.speed);
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    for (;;) {
        if (stopRequested()) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
        list.clear();
        if (!_resultSet->next(_mask, list, position, stopReason)) {
            break;
        }
        const TimelineElement& first = list.front();
        // Lone frames are thinned by sequence: at speed 4, sequences 0, 4 and 8 go out and 1, 2
        // and 3 are passed over. A list of two or more is delivered whatever its sequence, and
        // speed 1 thins nothing, since n % 1 is 0.
        if (!matches(first) || (list.size() < 2 && first.sequence() % speed != 0)) {
            continue;
        }
        if (!deliver(message, list, position)) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
    }
    TRACE_EXIT(stopReason);
    notifyPaused(message, endReason(stopReason));
}

// The backward twin of implPlay(), except that elements without their own mask, such as audio, are
// left out; implPlay() lets them through by their second mask.
void Player::implReversePlay(const PlaybackMessage& message) {
    TRACE_ENTRY();
    const uint32_t speed = message.speed < 1 ? 1 : static_cast<uint32_t>(message.speed);
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    for (;;) {
        if (stopRequested()) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
        list.clear();
        if (!_resultSet->previous(_mask, list, position, stopReason)) {
            break;
        }
        const TimelineElement& first = list.front();
        if (!hasOwnMask(first) || !first.mask().overlaps(_mask) ||
            (list.size() == 1 && first.sequence() % speed != 0)) {
            continue;
        }
        if (!deliver(message, list, position)) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
    }
    TRACE_EXIT(stopReason);
    notifyPaused(message, endReason(stopReason));
}

// Shows key frames alone, thinned per channel. step is how many key frames of a channel make one
// shown: speed 7 gives 1, 8 gives 2 and 16 gives 4.
void Player::implFast(const PlaybackMessage& message, bool forward) {
    TRACE_ENTRY();
    const int32_t speed = message.speed < 1 ? 1 : message.speed;
    const int32_t step = speed > 7 ? speed / 4 : 1;
    int32_t countdown[32];
    DateTime lastTime[32];
    for (int32_t& count : countdown) {
        count = step;
    }
    PagePosition lastSkipped;
    TimelineElement element;
    PagePosition position;
    int32_t stopReason = 0;
    for (;;) {
        if (stopRequested()) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
        const bool stepped = forward ? _resultSet->next(_mask, element, position, stopReason)
                                     : _resultSet->previous(_mask, element, position, stopReason);
        if (!stepped) {
            break;
        }
        if (!isVideo(element) || element.sequence() != 0 || !element.mask().overlaps(_mask)) {
            continue;
        }
        const int32_t channel = lowestChannel(element.mask());
        if (element.dateTime().equals(lastTime[channel])) {
            continue;
        }
        lastTime[channel] = element.dateTime();
        // With step 4 the count falls to 3, 2 and 1, which are skipped; at 0 the fourth key frame
        // is delivered and the count starts over.
        if (--countdown[channel] > 0) {
            lastSkipped = position;
            continue;
        }
        countdown[channel] = step;
        ElementList list{element};
        if (!deliver(message, list, position)) {
            notifyPaused(message, IPlayerListener::Stopped);
            return;
        }
    }
    if (forward && lastSkipped.number() != 0) {
        _resultSet->seek(lastSkipped);
    }
    TRACE_EXIT(stopReason);
    notifyPaused(message, endReason(stopReason));
}

// Steps until an element with its own mask on a wanted channel is reached. Media type 4 is
// delivered on the way without ending the step, so one step can call the listener several times.
void Player::implStep(const PlaybackMessage& message, bool forward) {
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    bool found = false;
    for (;;) {
        list.clear();
        const bool stepped = forward ? _resultSet->next(_mask, list, position, stopReason)
                                     : _resultSet->previous(_mask, list, position, stopReason);
        if (!stepped) {
            break;
        }
        const TimelineElement& first = list.front();
        if (hasOwnMask(first) && first.mask().overlaps(_mask)) {
            if (first.mediaType() != 4) {
                found = true;
                break;
            }
            if (!deliver(message, list, position)) {
                notifyPaused(message, IPlayerListener::Stopped);
                return;
            }
        }
        Thread::yield();
    }
    if (!found && !forward) {
        notifyPaused(message, IPlayerListener::Finished);
        return;
    }
    bool accepted = true;
    if (found) {
        if (!forward && _lookahead && isVideo(list.back())) {
            lookBehind(list);
        }
        accepted = deliver(message, list, position);
    }
    // _state does not become Idle until after the sleep, so a step requested meanwhile waits in
    // pause() and the steps are spaced out.
    Thread::sleep(100);
    notifyPaused(message, accepted ? IPlayerListener::Finished : IPlayerListener::Stopped);
}

// Searches backward for the nearest earlier video frame with the same mask and puts its group
// ahead of the frames in list. If none is found, list stays as it was.
void Player::lookBehind(ElementList& list) {
    const TimelineElement target = list.back();
    FormatableBuffer<64> mask;
    target.mask().toString(mask);
    debugPrintln("LOOKAHEAD!!: %s", mask.getString());
    const PagePosition before = _resultSet->currentPosition();
    ElementList earlier;
    PagePosition position;
    int32_t stopReason = 0;
    for (;;) {
        earlier.clear();
        if (!_resultSet->previous(_mask, earlier, position, stopReason)) {
            break;
        }
        const TimelineElement& found = earlier.back();
        if (isVideo(found) && found.mask().equals(target.mask()) && found.mediaId() != target.mediaId()) {
            // The earlier frame and its group go in front, in decoding order; frames the list holds
            // already are not repeated.
            ElementList merged;
            for (const TimelineElement& element : earlier) {
                const bool held = std::any_of(list.begin(), list.end(), [&](const TimelineElement& other) {
                    return other.mediaId() == element.mediaId();
                });
                if (!held) {
                    merged.push_back(element);
                }
            }
            list.insert(list.begin(), merged.begin(), merged.end());
            break;
        }
        Thread::yield();
    }
    // The search moved the result set. Without this seek the next step would start from the
    // earlier frame, and deliver() would record that place as the last one.
    _resultSet->seek(before);
}

void Player::implJumpToBegin(const PlaybackMessage& message) {
    if (!_resultSet->initToBegin(_storage, _frameSkipping)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    TimelineElement element;
    PagePosition position;
    int32_t stopReason = 0;
    // The current element is tried first, because next() would step past the very first one.
    bool read = _resultSet->currentElement(element, position);
    while (read && !(isVideo(element) && element.sequence() == 0 && element.mask().overlaps(_mask))) {
        Thread::yield();
        read = _resultSet->next(_mask, element, position, stopReason);
    }
    if (!read) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    ElementList list{element};
    deliverAndReport(message, list, position);
}

void Player::implJumpToEnd(const PlaybackMessage& message) {
    if (!_resultSet->initToEnd(_storage, _frameSkipping)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    bool read = _resultSet->current(list, position);
    // A video frame of any sequence will do here, unlike in implJumpToBegin(), because the whole
    // list read with it is delivered and not one element.
    while (read && !(isVideo(list.front()) && list.front().mask().overlaps(_mask))) {
        Thread::yield();
        list.clear();
        read = _resultSet->previous(_mask, list, position, stopReason);
    }
    if (!read) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

void Player::implJumpToTime(const PlaybackMessage& message) {
    ElementList list;
    PagePosition position;
    const bool found = message.direction == PlaybackMessage::Forward
                           ? _resultSet->jumpTo(message.sectionID, _mask, message.interval, list, position)
                           : _resultSet->jumpToEnd(message.sectionID, _mask, message.interval, list, position);
    if (!found) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

// carryOut() has already moved to message.position, so the element there is just read and checked.
// There is no search: audio or another channel at that place gives NothingToDo.
void Player::implJumpToPosition(const PlaybackMessage& message) {
    ElementList list;
    PagePosition position;
    if (!_resultSet->current(list, position) || !isVideo(list.back()) || !list.back().mask().overlaps(_mask)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

void Player::implJumpToChecked(const PlaybackMessage& message, bool found) {
    ElementList list;
    PagePosition position;
    const auto inInterval = [&message](const DateTime& time) {
        const Interval& interval = message.interval;
        // Both ends unset means no time limit, as for jumpToMediaID(). Otherwise the ends count as
        // inside, so jumpToEvent(), which sends begin equal to end, accepts that exact time alone.
        const bool open = interval.getBegin().equals(DateTime()) && interval.getEnd().equals(DateTime());
        return open || (!(time < interval.getBegin()) && !(interval.getEnd() < time));
    };
    if (!found || !_resultSet->current(list, position) || !hasOwnMask(list.front()) ||
        !list.front().mask().overlaps(message.mask) || !inInterval(list.front().dateTime())) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

void Player::implJumpToCurrent(const PlaybackMessage& message) {
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    bool found = false;
    // At the first element previous() fails and next() moves on one, and the following round can
    // go back again. The two could alternate without end, so the limit stops the search after 1000
    // rounds.
    for (int32_t round = 0; round < 1000; ++round) {
        debugPrintln("check jmpToCurrent");
        list.clear();
        if (!_resultSet->current(list, position)) {
            break;
        }
        const TimelineElement& first = list.front();
        if (isVideo(first)) {
            found = first.mask().overlaps(_mask);
            break;
        }
        ElementList step;
        if (!_resultSet->previous(_mask, step, position, stopReason) &&
            !_resultSet->next(_mask, step, position, stopReason)) {
            debugPrintln(" CHECK PREVIOUS , NEXT FOR ZOOM - FAIL");
            break;
        }
        Thread::yield();
    }
    debugPrintln("found = %s", found ? "FOUND" : "NOT FOUND");
    if (!found) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

void Player::jumpToTime(uint32_t sectionID, const Interval& interval, bool forward) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToTime;
    // All 32 channels are asked for, because carryOut() ends a request with an empty mask as
    // NothingToDo.
    message.mask = BitMask32(~0u);
    message.direction = forward ? PlaybackMessage::Forward : PlaybackMessage::Backward;
    message.interval = interval;
    message.sectionID = sectionID;
    request(message);
}

void Player::jumpToEvent(const EventElement& event) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToEvent;
    // Makes implJumpToChecked() reject an element at the stored position whose time is not the
    // event's.
    message.interval = Interval(event.dateTime(), event.dateTime());
    message.mask = event.channel();
    message.position = event.timelinePosition();
    request(message);
}

void Player::jumpToBegin() {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToBegin;
    message.mask = BitMask32(~0u);
    request(message);
}

void Player::jumpToEnd() {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToEnd;
    message.mask = BitMask32(~0u);
    request(message);
}

void Player::jumpToPosition(const PagePosition& position, uint32_t sectionID, const BitMask32& mask) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToPosition;
    message.position = position;
    message.sectionID = sectionID;
    message.mask = mask;
    request(message);
}

// position and interval keep their defaults, so carryOut() does not seek and no time limit
// applies.
void Player::jumpToMediaID(uint32_t sectionID, const BitMask32& mask, uint64_t mediaID) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToMediaID;
    message.sectionID = sectionID;
    message.mask = mask;
    message.mediaID = mediaID;
    request(message);
}

// First tries the element at the position as it is. If that belongs to another channel or has no
// mask of its own, it still serves for its time: jumpTo() then looks in the section for a match at
// that time.
void Player::implJumpToEventWithTime(const PlaybackMessage& message) {
    ElementList list;
    PagePosition position;
    if (_resultSet->seek(message.position) && _resultSet->current(list, position) && hasOwnMask(list.front()) &&
        list.front().mask().overlaps(message.mask)) {
        deliverAndReport(message, list, position);
        return;
    }
    list.clear();
    _resultSet->selectSection(message.sectionID);
    if (!_resultSet->seek(message.position) || !_resultSet->current(list, position)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    const DateTime time = list.front().dateTime();
    list.clear();
    if (!_resultSet->jumpTo(message.sectionID, _mask, Interval(time, time), list, position)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

// Steps one way until a video frame of a wanted channel is reached, and leaves the result set
// there for the caller to read. It fails as soon as an element lies outside the interval; with
// begin equal to end, as jumpToNearPosition() sends it, the search stays among elements of one
// time.
bool Player::searchNear(const PlaybackMessage& message, bool forward, bool fromMessagePosition) {
    // A second search starts over from the requested place, because the first one moved the result
    // set.
    if (fromMessagePosition) {
        _resultSet->selectSection(message.sectionID);
        if (!_resultSet->seek(message.position)) {
            return false;
        }
    }
    const Interval& interval = message.interval;
    ElementList list;
    PagePosition position;
    int32_t stopReason = 0;
    for (;;) {
        list.clear();
        const bool stepped = forward ? _resultSet->next(_mask, list, position, stopReason)
                                     : _resultSet->previous(_mask, list, position, stopReason);
        if (!stepped) {
            return false;
        }
        const TimelineElement& element = list.back();
        if (element.dateTime() < interval.getBegin() || interval.getEnd() < element.dateTime()) {
            return false;
        }
        if (isVideo(element) && element.mask().overlaps(_mask)) {
            return true;
        }
        Thread::yield();
    }
}

void Player::implJumpToNearPosition(const PlaybackMessage& message) {
    // The first search goes against the asked direction: Forward looks backward first, then
    // forward from the message's position, and Backward does the reverse.
    const bool backwardFirst = message.direction == PlaybackMessage::Forward;
    const bool found = searchNear(message, !backwardFirst, false) || searchNear(message, backwardFirst, true);
    ElementList list;
    PagePosition position;
    if (!found || !_resultSet->current(list, position)) {
        notifyPaused(message, IPlayerListener::NothingToDo);
        return;
    }
    deliverAndReport(message, list, position);
}

void Player::jumpToEventWithTime(const PagePosition& position, uint32_t sectionID, const BitMask32& mask) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToEventWithTime;
    message.position = position;
    message.sectionID = sectionID;
    message.mask = mask;
    request(message);
}

void Player::jumpToNearPosition(uint32_t sectionID, const PagePosition& position, const DateTime& time,
                                uint32_t direction, const BitMask32& mask) {
    PlaybackMessage message;
    message.kind = PlaybackMessage::JumpToNearPosition;
    message.sectionID = sectionID;
    message.position = position;
    message.interval = Interval(time, time);
    message.direction = direction;
    message.mask = mask;
    // With section 0 nothing is searched: the listener gets Finished on the caller's thread, no
    // message is posted and _state is unchanged.
    if (sectionID == 0 && _storage != nullptr) {
        if (_listener != nullptr) {
            _listener->onPaused(message, IPlayerListener::Finished);
        }
        return;
    }
    request(message);
}

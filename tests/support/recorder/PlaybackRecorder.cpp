/*
 * Answers the requests of a playback client out of a stored recording. A packet arrives at handle,
 * which takes the lock, finds or creates the connection's session and passes both to answer, where
 * the packet type picks the reply. Calendars, tables and searches are answered at once with a
 * packet, while plays, pauses and jumps are handed to the session's streamer. Search results and
 * the page shown last stay in the session, so that a continue request can move on from there. One
 * mutex guards the sessions, counters, storages and logged jumps.
 */
#include "support/recorder/PlaybackRecorder.h"

#include <algorithm>

#include "basekit/BitMask32.h"
#include "basekit/Exception.h"
#include "basekit/Interval.h"
#include "support/recorder/LiveRecorder.h"

using playbackrecording::Event;
using playbackrecording::StoredFrame;
using playbackrecording::TextInLine;

namespace {
// A reply sent from here goes out under the type of its request, except that the two continue
// requests are answered as kEventList and kTextInList.
enum : uint16_t {
    kRecordingCalendar = 0x201,
    kTimeTable = 0x202,
    kEventList = 0x203,
    kSectionList = 0x204,
    kPlay = 0x206,
    kPause = 0x207,
    kEventCalendar = 0x209,
    kEventListContinue = 0x20A,
    kJumpToPosition = 0x20B,
    kJumpToNearPosition = 0x20C,
    kPlaybackInterval = 0x20D,
    kTextInList = 0x20F,
    kTextInListContinue = 0x210,
    kJumpToMediaId = 0x211,
    kStorageList = 0x212,
    kStorageChange = 0x213,
    kAdditionalData = 0x214,
};
// Bits of the stream mask in a play request, tested by wanted().
constexpr uint32_t kVideoStream = 1;
constexpr uint32_t kAudioStream = 2;
constexpr uint32_t kDataStream = 4;
// From this speed on, a forward play leaves out the frames that are not key frames.
constexpr uint32_t kFastSpeed = 4;

WireBytes& dateTime(WireBytes& bytes, const DateTime& time) {
    return bytes.dateTime(time.getYear(), time.getMonth(), time.getDay(), time.getHour(), time.getMinute(),
                          time.getSecond());
}

WireBytes& date(WireBytes& bytes, const Date& day) {
    return bytes.u16(static_cast<uint32_t>(day.getYear()))
        .u8(static_cast<uint32_t>(day.getMonth()))
        .u8(static_cast<uint32_t>(day.getDay()));
}

// Both branches write 12 bytes, so whatever follows keeps its place whether or not the frame
// exists.
WireBytes& framePosition(WireBytes& bytes, const StoredFrame* frame) {
    return frame ? bytes.u32(frame->section).u32(frame->index).u32(static_cast<uint32_t>(frame->camera))
                 : bytes.zeros(12);
}

// Both ends of the range count as inside.
bool within(const DateTime& time, const DateTime& from, const DateTime& to) {
    return !(time < from) && !(to < time);
}

bool wanted(const StoredFrame& frame, uint32_t channels, uint32_t streams) {
    // The shift binds tighter than the mask: for camera 2 and channels 0x4, 4 >> 2 & 1 gives 1.
    if (!(channels >> frame.camera & 1u)) {
        return false;
    }
    switch (frame.type) {
    case playbackrecording::kVideo:
        return streams & kVideoStream;
    case playbackrecording::kAudio:
        return streams & kAudioStream;
    default:
        return streams & kDataStream;
    }
}

void sendDates(RecorderConnection& connection, uint16_t type, const std::vector<Date>& days) {
    WireBytes reply;
    reply.u32(static_cast<uint32_t>(days.size()));
    for (const Date& day : days) {
        date(reply, day);
    }
    liverecorder::sendPacket(connection, type, reply);
}
} // namespace

PlaybackRecorder::PlaybackRecorder(const RecorderConfig& config)
    : PlaybackRecorder(playbackrecording::Recording(), config) {}

PlaybackRecorder::PlaybackRecorder(playbackrecording::Recording recording, const RecorderConfig& config)
    : _recording(std::move(recording)), _simulator(config) {
    // The handler reaches the other members through this. _simulator is declared last, so it is
    // built after them and destroyed before them.
    _simulator.setPacketHandler(
        [this](RecorderConnection& connection, Packet& packet) { handle(connection, packet); });
}

PlaybackRecorder::~PlaybackRecorder() {
    std::map<RecorderConnection*, std::unique_ptr<Session>> sessions;
    {
        // The flag and the swap happen under one lock, so a packet handled later returns early
        // instead of creating a new session. The sessions are destroyed after the lock is
        // released, so a handler waiting for it is not held up meanwhile, and before _recording
        // and _simulator, which they refer to.
        std::lock_guard<std::mutex> guard(_mutex);
        _closing = true;
        sessions.swap(_sessions);
    }
    sessions.clear();
}

void PlaybackRecorder::holdFrames(bool held) {
    std::lock_guard<std::mutex> guard(_mutex);
    // Remembered for sessions created later, which sessionOf() puts in the same state; the loop
    // covers those that exist already.
    _held = held;
    for (auto& [connection, session] : _sessions) {
        session->streamer.hold(held);
    }
}

void PlaybackRecorder::setStorages(std::vector<Storage> storages) {
    std::lock_guard<std::mutex> guard(_mutex);
    _storages = std::move(storages);
}

std::string PlaybackRecorder::lastStorageChange() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _lastStorageChange;
}

std::vector<PlaybackRecorder::PositionJump> PlaybackRecorder::positionJumps() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _positionJumps;
}

uint64_t PlaybackRecorder::lastSentMediaId() {
    std::lock_guard<std::mutex> guard(_mutex);
    // Sessions stay in the map until the destructor, so the result is 0 before the first request
    // and again once a second connection has sent one.
    if (_sessions.size() != 1) {
        return 0;
    }
    const StoredFrame* frame = _recording.frameAt(_sessions.begin()->second->streamer.lastIndex());
    return frame ? frame->mediaId : 0;
}

uint32_t PlaybackRecorder::recordingCalendarRequests() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _recordingCalendarRequests;
}

uint32_t PlaybackRecorder::eventCalendarRequests() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _eventCalendarRequests;
}

uint32_t PlaybackRecorder::playRequests() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _playRequests;
}

// Creates the session on the connection's first packet. The caller must hold _mutex. The
// interruption settings are read here once, so a later setInterruption() leaves existing sessions
// as they are. The returned reference survives further insertions because the map holds pointers.
PlaybackRecorder::Session& PlaybackRecorder::sessionOf(RecorderConnection& connection) {
    std::unique_ptr<Session>& session = _sessions[&connection];
    if (!session) {
        session = std::make_unique<Session>(connection, _recording);
        session->streamer.setInterruption(_interruption, _interruptAfter);
        session->streamer.hold(_held);
    }
    return *session;
}

void PlaybackRecorder::handle(RecorderConnection& connection, Packet& packet) {
    // Held until the request is answered, so requests of different connections are handled one
    // after the other and holdFrames() or setStorages() cannot change anything halfway through.
    std::lock_guard<std::mutex> guard(_mutex);
    if (_closing) {
        return;
    }
    packet.prepareBody();
    try {
        // What was done before an exception stays done: a calendar request that breaks off in its
        // dates has been counted but gets no reply.
        answer(connection, sessionOf(connection), packet);
    } catch (const Exception&) {
        // A request shorter than its layout: a recorder ignores it.
    }
}

void PlaybackRecorder::answer(RecorderConnection& connection, Session& session, Packet& packet) {
    switch (packet.type()) {
    case kRecordingCalendar: {
        ++_recordingCalendarRequests;
        const Date from = packet.getDate();
        const Date to = packet.getDate();
        sendDates(connection, kRecordingCalendar, _recording.recordedDays(from, to));
        break;
    }
    case kEventCalendar: {
        ++_eventCalendarRequests;
        const Date from = packet.getDate();
        const Date to = packet.getDate();
        // The flag follows both dates in the request and picks the days with text-in lines instead
        // of those with events.
        sendDates(connection, kEventCalendar, _recording.eventDays(from, to, packet.getBool()));
        break;
    }
    case kTimeTable:
        answerTimeTable(connection, packet);
        break;
    case kSectionList:
        answerSectionList(connection, packet);
        break;
    case kEventList: {
        const Interval interval = packet.getInterval();
        const uint32_t channels = packet.getBitMask32().getFlags();
        const auto kinds = static_cast<uint32_t>(packet.getInt());
        const auto count = static_cast<uint32_t>(packet.getInt());
        // The pointers lead into _recording, which is not altered after construction. Keeping them
        // lets the continue requests page through this result without searching again.
        session.events = _recording.findEvents(interval.getBegin(), interval.getEnd(), channels, kinds);
        answerEventPage(connection, session, 0, count);
        break;
    }
    case kEventListContinue: {
        const bool forward = packet.getBool();
        const auto count = static_cast<uint32_t>(packet.getInt());
        // Forward starts behind the page shown last; backward goes back by the count asked now.
        // From offset 20 a count of 8 leads to 12, and from offset 5 a count of 10 leads to 0,
        // since the minimum keeps the unsigned subtraction from wrapping.
        const size_t offset = forward ? session.eventOffset + session.eventCount
                                      : session.eventOffset - std::min<size_t>(session.eventOffset, count);
        answerEventPage(connection, session, offset, count);
        break;
    }
    case kTextInList: {
        const Interval interval = packet.getInterval();
        const auto count = static_cast<uint32_t>(packet.getInt());
        std::vector<std::string> texts(static_cast<size_t>(packet.getInt()));
        for (std::string& text : texts) {
            text = packet.getString();
        }
        const bool ignoreCase = packet.getBool();
        session.textIns = _recording.findTextIns(interval.getBegin(), interval.getEnd(), texts, ignoreCase);
        answerTextInPage(connection, session, 0, count);
        break;
    }
    case kTextInListContinue: {
        const bool forward = packet.getBool();
        const auto count = static_cast<uint32_t>(packet.getInt());
        const size_t offset = forward ? session.textInOffset + session.textInCount
                                      : session.textInOffset - std::min<size_t>(session.textInOffset, count);
        answerTextInPage(connection, session, offset, count);
        break;
    }
    case kPlay:
        ++_playRequests;
        play(session, packet);
        break;
    case kPause: {
        packet.getInt();
        const auto index = static_cast<uint32_t>(packet.getInt());
        // Frames are numbered from 1, so 0 stands for no frame when the index is unknown.
        session.streamer.pause(_recording.frameAt(index) ? index : 0);
        break;
    }
    case kJumpToPosition: {
        packet.getInt();
        const auto index = static_cast<uint32_t>(packet.getInt());
        packet.getInt();
        const auto mediaId = static_cast<uint64_t>(packet.getLong());
        // Logged before the frame is looked up, so jumps to positions that do not exist are listed
        // too.
        _positionJumps.push_back({index, mediaId});
        // A nonzero media id wins over the index. If it is unknown there is no fall back to the
        // index: jumpTo() gets null.
        jumpTo(session, mediaId != 0 ? _recording.frameWithMediaId(mediaId) : _recording.frameAt(index));
        break;
    }
    case kJumpToNearPosition: {
        // Skips as many bytes as framePosition() writes for a position; the time behind it decides
        // the target.
        packet.skip(12);
        const DateTime time = packet.getDateTime();
        packet.getInt();
        const uint32_t channels = packet.getBitMask32().getFlags();
        const StoredFrame* target = nullptr;
        // Takes the first match in stored order, which is the earliest one as long as the frames
        // are in time order. It need not be a key frame. Without a match target stays null.
        for (const StoredFrame& frame : _recording.frames()) {
            if (frame.type == playbackrecording::kVideo && (channels >> frame.camera & 1u) &&
                !(frame.time < time)) {
                target = &frame;
                break;
            }
        }
        jumpTo(session, target);
        break;
    }
    case kJumpToMediaId: {
        packet.getInt();
        jumpTo(session, _recording.frameWithMediaId(static_cast<uint64_t>(packet.getLong())));
        break;
    }
    // Accepted without a reply or any effect on the session.
    case kPlaybackInterval:
        break;
    case kStorageList: {
        WireBytes reply;
        reply.boolean(false).u32(static_cast<uint32_t>(_storages.size()));
        for (const Storage& storage : _storages) {
            reply.u32(storage.type).text(storage.id);
        }
        liverecorder::sendPacket(connection, kStorageList, reply);
        break;
    }
    case kStorageChange:
        // The id is merely noted: it is not looked up in _storages, and the reply has an empty
        // body.
        _lastStorageChange = packet.getString();
        liverecorder::sendPacket(connection, kStorageChange, WireBytes());
        break;
    case kAdditionalData: {
        WireBytes reply;
        // A fixed answer of 16 bytes, whatever the request asked.
        reply.u32(1).u32(7).u32(120).u8(3).u8(0xFF).u8(0).u8(5);
        liverecorder::sendPacket(connection, kAdditionalData, reply);
        break;
    }
    default:
        break;
    }
}

void PlaybackRecorder::answerTimeTable(RecorderConnection& connection, Packet& request) {
    const Interval interval = request.getInterval();
    const uint32_t channels = request.getBitMask32().getFlags();
    // Camera by camera, each with its sections: the client orders them by section.
    WireBytes slices;
    // The count precedes the slices in the reply but is known only after the loops, hence the
    // separate buffer.
    uint32_t count = 0;
    for (int32_t camera = 0; camera < playbackrecording::kCameras; ++camera) {
        if (!(channels >> camera & 1u)) {
            continue;
        }
        for (const playbackrecording::Section& section : _recording.sections()) {
            // Skips sections wholly before or wholly after the interval. One that ends exactly at
            // the interval's begin is still listed.
            if (section.end < interval.getBegin() || interval.getEnd() < section.begin) {
                continue;
            }
            slices.u32(section.id);
            dateTime(slices, section.begin);
            dateTime(slices, section.end);
            // One slice names one camera, so a section seen by two requested cameras appears
            // twice, for cameras 0 and 2 with the masks 1 and 4.
            slices.u32(1u << camera);
            ++count;
        }
    }
    WireBytes reply;
    reply.u32(count).append(slices);
    liverecorder::sendPacket(connection, kTimeTable, reply);
}

void PlaybackRecorder::answerSectionList(RecorderConnection& connection, Packet& request) {
    // Here the channels come before the interval, the other way round than in a time table
    // request.
    const uint32_t channels = request.getBitMask32().getFlags();
    const Interval interval = request.getInterval();
    std::vector<uint32_t> ids;
    for (const playbackrecording::Section& section : _recording.sections()) {
        // Sections are not tied to cameras: any of the four lowest channel bits lists all sections
        // that overlap, and a mask without them gives an empty list.
        if (!(section.end < interval.getBegin() || interval.getEnd() < section.begin) && (channels & 0xFu)) {
            ids.push_back(section.id);
        }
    }
    WireBytes reply;
    reply.u32(channels);
    dateTime(reply, interval.getBegin());
    dateTime(reply, interval.getEnd());
    reply.u32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        reply.u32(id);
    }
    liverecorder::sendPacket(connection, kSectionList, reply);
}

void PlaybackRecorder::answerEventPage(RecorderConnection& connection, Session& session, size_t offset,
                                       size_t count) {
    // The offset is limited first, otherwise the subtraction in the next line could wrap. With 25
    // events, offset 20 and count 10, the page holds 5 events and the flags say that there are
    // events before it and none after. An offset past the end gives an empty page.
    offset = std::min(offset, session.events.size());
    count = std::min(count, session.events.size() - offset);
    // The limited values are stored, so the next continue request counts from the page really
    // sent.
    session.eventOffset = offset;
    session.eventCount = count;
    WireBytes reply;
    reply.boolean(offset > 0)
        .boolean(offset + count < session.events.size())
        .u32(static_cast<uint32_t>(count));
    for (size_t n = offset; n < offset + count; ++n) {
        const Event& event = *session.events[n];
        reply.u8(event.kind).u8(0x5C).u32(1u << event.camera);
        dateTime(reply, event.time);
        reply.u64(event.eventId);
        framePosition(reply, _recording.frameAt(event.frameIndex));
    }
    liverecorder::sendPacket(connection, kEventList, reply);
}

void PlaybackRecorder::answerTextInPage(RecorderConnection& connection, Session& session, size_t offset,
                                        size_t count) {
    // Limits and stores the page as answerEventPage() does, but in the session's text-in fields,
    // so paging through one list leaves the other where it was.
    offset = std::min(offset, session.textIns.size());
    count = std::min(count, session.textIns.size() - offset);
    session.textInOffset = offset;
    session.textInCount = count;
    WireBytes reply;
    // Unlike an event page, this reply has a zero word between the flags and the count.
    reply.boolean(offset > 0).boolean(offset + count < session.textIns.size()).u32(0);
    reply.u32(static_cast<uint32_t>(count));
    for (size_t n = offset; n < offset + count; ++n) {
        const TextInLine& line = *session.textIns[n];
        reply.u64(line.mediaId).u32(1);
        dateTime(reply, line.time);
        reply.u32(0x3F).u16(2).u32(1u << line.camera);
        reply.field(line.text, 63);
    }
    liverecorder::sendPacket(connection, kTextInList, reply);
}

// Builds the whole list of items up front and hands it to the streamer. The fields must be read in
// this order. The argument depends on the play type: a section id for a jump (3), a number of
// pictures for steps (2), otherwise the speed.
void PlaybackRecorder::play(Session& session, Packet& request) {
    const auto playType = static_cast<uint32_t>(request.getInt());
    const Interval interval = request.getInterval();
    const uint32_t channels = request.getBitMask32().getFlags();
    const auto direction = static_cast<uint32_t>(request.getInt());
    const auto argument = static_cast<uint32_t>(request.getInt());
    const auto streams = static_cast<uint32_t>(request.getInt());
    const std::vector<StoredFrame>& frames = _recording.frames();
    const bool backward = direction == 2;
    const auto inInterval = [&](const StoredFrame& frame) {
        return within(frame.time, interval.getBegin(), interval.getEnd());
    };
    // Null as long as the streamer reports index 0, for which no frame exists.
    const StoredFrame* cursor = _recording.frameAt(session.streamer.lastIndex());

    if (playType == 3) { // a jump to the interval's begin: the key frame there or after, backward before; a
                         // section id as the argument keeps to that section
        const StoredFrame* target = nullptr;
        for (const StoredFrame& frame : frames) {
            if (!frame.isKey() || !(channels >> frame.camera & 1u) || (argument != 0 && frame.section != argument)) {
                continue;
            }
            // Backward has no break, so later matches replace earlier ones and the last key frame
            // at or before the begin remains. Forward stops at the first one at or after it.
            if (backward && !(interval.getBegin() < frame.time)) {
                target = &frame;
            } else if (!backward && !(frame.time < interval.getBegin())) {
                target = &frame;
                break;
            }
        }
        if (streams == 0) {
            // Without streams no frame is sent, but the position handed over is the one before the
            // target: for a target with index 8 it is 7, and a forward play going on after frame 7
            // begins with frame 8.
            session.streamer.start({}, 0, target ? target->index - 1 : 0, PlaybackStreamer::kJumped);
        } else {
            jumpTo(session, target, PlaybackStreamer::kJumped);
        }
        return;
    }

    // Where the play goes on from: after the last frame sent when that lies in the interval.
    long next = 0;
    if (cursor && inInterval(*cursor)) {
        // Indexes count from 1 and slots from 0. After frame 8, in slot 7, a forward play goes on
        // at slot 8 and a backward one at slot 6. After frame 1, backward gives -1 and the loop
        // below does not run.
        next = static_cast<long>(cursor->index) + (backward ? -2 : 0);
    } else if (backward) {
        // With no usable last frame, a backward play begins at the last frame not after the
        // interval's end, and a forward one at the first frame not before its begin. Both searches
        // count on frames in time order.
        next = static_cast<long>(frames.size()) - 1;
        while (next >= 0 && interval.getEnd() < frames[static_cast<size_t>(next)].time) {
            --next;
        }
    } else {
        while (next < static_cast<long>(frames.size()) &&
               frames[static_cast<size_t>(next)].time < interval.getBegin()) {
            ++next;
        }
    }
    const bool step = playType == 2;
    // Backward plays and steps send key frames alone, while forward steps keep the pictures in
    // between at any count.
    const bool keysOnly = backward || (!step && argument >= kFastSpeed);
    // A step request for 0 pictures counts as 1. Other plays have no limit but the interval and
    // the recording.
    size_t stepsLeft = step ? std::max<uint32_t>(argument, 1) : SIZE_MAX;
    std::vector<PlaybackStreamer::Item> items;
    // The counter is signed so that a backward play can run down to -1 and end there.
    for (long n = next; n >= 0 && n < static_cast<long>(frames.size()) && stepsLeft > 0;
         n += backward ? -1 : 1) {
        const StoredFrame& frame = frames[static_cast<size_t>(n)];
        if (!inInterval(frame)) {
            break;
        }
        // Steps ask for pictures alone, whatever streams the request names and even when data goes
        // out with other plays.
        const uint32_t asked = step ? kVideoStream : streams | (_dataInEveryPlay ? kDataStream : 0);
        if (!wanted(frame, channels, asked) || (keysOnly && !frame.isKey())) {
            continue;
        }
        items.push_back({&frame, nullptr});
        // Sound and data do not use up steps. Pictures of all requested cameras share the count,
        // so 2 steps over two cameras send two pictures in total.
        if (frame.type == playbackrecording::kVideo) {
            --stepsLeft;
        }
        // Text-in lines go out directly behind their picture, in forward plays and steps,
        // regardless of the stream mask.
        if (!backward && frame.type == playbackrecording::kVideo) {
            for (const TextInLine& line : _recording.textIns()) {
                if (line.frameIndex == frame.index) {
                    items.push_back({nullptr, &line});
                }
            }
        }
    }
    // Integer division: a pace of 2 ms stays 2 at speed 1, becomes 1 at speed 2 and 0 from speed 3
    // on. The maximum avoids a division by zero for speed 0.
    const uint32_t pace = _paceMs / std::max<uint32_t>(step ? 1 : argument, 1);
    session.streamer.start(std::move(items), pace, cursor ? cursor->index : 0);
}

void PlaybackRecorder::jumpTo(Session& session, const StoredFrame* frame, uint32_t endReason) {
    std::vector<PlaybackStreamer::Item> items;
    if (frame) {
        items.push_back({frame, nullptr});
    }
    // With no frame the last index is passed back in, so a failed jump does not move the position.
    session.streamer.start(std::move(items), 0, frame ? frame->index : session.streamer.lastIndex(),
                           endReason);
}

/*
 * Decodes playback replies into records for the facade and encodes the requests that ask for them.
 * A reply enters through analyze, which picks a reader by packet type; the reader decodes into
 * local variables inside readReply and calls the facade only once the decoding has succeeded. A
 * BufferException thrown at any depth of that decoding ends in readReply, so a half-read record
 * does not reach a callback. A request goes the other way: begin sets the type, the fields are put
 * in wire order, and finish closes the packet. No state is kept between calls; all of it travels
 * in the packet and the locals.
 */
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"

#include <algorithm>

#include "basekit/BitMask32.h"
#include "basekit/BufferException.h"
#include "basekit/DebugOutput.h"
#include "codec/MediaFrame.h"
#include "codec/MediaFrameWire.h"
#include "codec/TextInFrame.h"
#include "protocol/Packet.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/MediaPosition.h"
#include "protocol/playback/PlayRequest.h"
#include "protocol/playback/PlaybackClientFacade.h"
#include "protocol/playback/PlaybackPacketType.h"

namespace {
// The text field has this fixed width on the wire, with no promise of a terminator inside it. It
// is one byte wider than the text of a TextInEntry, so the two layouts cannot share a constant.
constexpr int32_t kTextInTextBytes = 64;

// Reads the reply with read; false, with a debug line, when it asks for bytes past the body.
template <typename Read> bool readReply(int32_t handle, Packet& packet, Read read) {
    // Only BufferException is turned into a dropped reply; any other exception passes on to the
    // caller of analyze. Whatever read had filled in by then stays half done, so callers must test
    // the result before using it.
    try {
        read();
        return true;
    } catch (const BufferException& exception) {
        debugPrint("handle[%d] playback packet 0x%x dropped: %s\n", handle, packet.type(),
                   exception.getMessage());
        return false;
    }
}

// A count of entries of at least entrySize bytes each, refused when they cannot all lie in the body.
uint32_t readCount(Packet& packet, int32_t entrySize) {
    // The cast turns a negative count into a huge one, so -1 becomes 4294967295 and fails the test
    // below instead of slipping under it. The product is formed in 64 bits because a 32-bit one
    // could wrap to a small number. With 24-byte entries and 50 bytes left, a count of 2 needs 48
    // and passes, while 3 needs 72 and throws.
    const auto count = static_cast<uint32_t>(packet.getInt());
    if (static_cast<uint64_t>(count) * static_cast<uint64_t>(entrySize) >
        static_cast<uint64_t>(packet.remaining())) {
        throw BufferException(EXCEPTION_SITE(BufferException), "entry count runs past the body");
    }
    return count;
}

// The count is checked before resize, so a corrupt one cannot cause an allocation out of
// proportion to the body. For entries of variable length kSize is only the minimum, so a count
// that passes can still fail in Entry::read; that exception also ends in readReply.
template <typename Entry> void readEntries(Packet& packet, std::vector<Entry>& entries) {
    const uint32_t count = readCount(packet, Entry::kSize);
    entries.resize(count);
    for (Entry& entry : entries) {
        entry.read(packet);
    }
}

// Repeated days collapse in the set, which can therefore end up smaller than the count on the
// wire. A count of zero is valid and leaves the set empty.
void readDates(Packet& packet, DateSet& dates) {
    const uint32_t count = readCount(packet, Date::kSerializedSize);
    for (uint32_t i = 0; i < count; ++i) {
        dates.insert(packet.getDate());
    }
}

// Must follow the last put, since it closes the packet. The constant true lets each builder end in
// a single return.
bool finish(Packet& packet) {
    packet.end(true);
    return true;
}
} // namespace

// A true result says only that the packet was dealt with: the readers also return true for a reply
// they dropped, so it cannot be used to detect a decoding failure.
bool PlaybackClientPacketAnalyzer::analyze(int32_t handle, Packet& packet, ISessionFacade& facade) {
    // The facade arrives by its base interface, and the readers need the playback callbacks. With
    // any other kind of facade even a playback type goes to analyzeCommon.
    auto* playback = dynamic_cast<PlaybackClientFacade*>(&facade);
    if (!playback) {
        return analyzeCommon(handle, packet, facade);
    }
    // Has to run before the switch, because the readers start taking fields at once and none of
    // them prepares the body itself.
    packet.prepareBody();
    switch (packet.type()) {
    case PLAYBACK_MESSAGE_RECORDING_CALENDAR:
        return analyzeRecordingCalendar(handle, packet, *playback);
    case PLAYBACK_MESSAGE_RECORDING_TIME_TABLE:
        return analyzeRecordingTimeTable(handle, packet, *playback);
    case PLAYBACK_MESSAGE_EVENT_LIST:
        return analyzeEventList(handle, packet, *playback);
    case PLAYBACK_MESSAGE_SECTION_LIST:
        return analyzeSectionList(handle, packet, *playback);
    case PLAYBACK_MESSAGE_MEDIA:
        return analyzeMedia(handle, packet, *playback);
    case PLAYBACK_MESSAGE_PAUSE:
        return analyzePause(handle, packet, *playback);
    case PLAYBACK_MESSAGE_EVENT_CALENDAR:
        return analyzeEventCalendar(handle, packet, *playback);
    case PLAYBACK_MESSAGE_TEXT_IN:
        return analyzeTextIn(handle, packet, *playback);
    case PLAYBACK_MESSAGE_TEXT_IN_LIST:
        return analyzeTextInList(handle, packet, *playback);
    case PLAYBACK_MESSAGE_STORAGE_LIST:
        return analyzeStorageList(handle, packet, *playback);
    case PLAYBACK_MESSAGE_STORAGE_CHANGE:
        return analyzeStorageChange(handle, packet, *playback);
    case PLAYBACK_MESSAGE_ADDITIONAL_DATA:
        return analyzeAdditionalData(handle, packet, *playback);
    // Types without a reader here land in this branch, among them those used only by builders,
    // such as the jump and continue requests.
    default:
        return analyzeCommon(handle, packet, facade);
    }
}

bool PlaybackClientPacketAnalyzer::analyzeRecordingCalendar(int32_t handle, Packet& packet,
                                                            PlaybackClientFacade& facade) {
    DateSet dates;
    // An empty calendar is still reported, as an empty set; only a failed read suppresses the
    // callback.
    if (readReply(handle, packet, [&] { readDates(packet, dates); })) {
        facade.recordingCalendarReceived(handle, dates);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeRecordingTimeTable(int32_t handle, Packet& packet,
                                                             PlaybackClientFacade& facade) {
    TimeTable slices;
    if (readReply(handle, packet, [&] { readEntries(packet, slices); })) {
        // Orders by section first and begin time second, so slices (2, 09:00), (1, 10:00), (1,
        // 08:00) become (1, 08:00), (1, 10:00), (2, 09:00). The sort is stable, so slices equal in
        // both keep their wire order, for instance two that differ only in channels.
        std::stable_sort(slices.begin(), slices.end(), [](const TimeSlice& a, const TimeSlice& b) {
            if (a.sectionId != b.sectionId) {
                return a.sectionId < b.sectionId;
            }
            return a.interval.getBegin() < b.interval.getBegin();
        });
        facade.recordingTimeTableReceived(handle, slices);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeSectionList(int32_t handle, Packet& packet,
                                                      PlaybackClientFacade& facade) {
    // Declared outside the lambda so that the values outlive it and can be passed to the callback.
    BitMask32 channels(0);
    Interval interval{DateTime(), DateTime()};
    SectionIds sections;
    const bool read = readReply(handle, packet, [&] {
        // The mask precedes the interval, as in buildSectionListRequest; swapping the two reads
        // would misread both.
        channels = packet.getBitMask32();
        interval = packet.getInterval();
        // Bare ids have no entry type, so the width is given here: with 10 bytes left, two ids are
        // accepted and three are refused.
        sections.resize(readCount(packet, sizeof(uint32_t)));
        for (uint32_t& section : sections) {
            section = static_cast<uint32_t>(packet.getInt());
        }
    });
    if (read) {
        facade.sectionListReceived(handle, channels, interval, sections);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeMedia(int32_t handle, Packet& packet,
                                                PlaybackClientFacade& facade) {
    bool flag = false;
    MediaPosition position;
    MediaFrame frame;
    const bool read = readReply(handle, packet, [&] {
        flag = packet.getBool();
        position.read(packet);
        readWireMediaHeader(packet, frame);
        // The payload size is widened before the addition, since in 32 bits a payload of
        // 0xFFFFFFF0 and an extension of 0x20 would sum to 0x10 and pass the check.
        const uint64_t dataSize = static_cast<uint64_t>(frame.payloadSize()) + frame.extensionLength();
        if (dataSize > static_cast<uint64_t>(packet.remaining())) {
            throw BufferException(EXCEPTION_SITE(BufferException), "payload and extension run past the body");
        }
    });
    if (read) {
        // Taken after the header has been read, so the pointer stands at the first byte behind it,
        // and the check above guarantees that payload and extension both lie within the body from
        // there. The frame needs its data before the callback sees it.
        frame.setData(packet.positionPointer());
        facade.mediaReceived(handle, frame, flag, position);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzePause(int32_t handle, Packet& packet,
                                                PlaybackClientFacade& facade) {
    uint32_t reason = 0;
    // The body is a single word, handed on uninterpreted.
    if (readReply(handle, packet, [&] { reason = static_cast<uint32_t>(packet.getInt()); })) {
        facade.pauseReceived(handle, reason);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeEventCalendar(int32_t handle, Packet& packet,
                                                        PlaybackClientFacade& facade) {
    DateSet dates;
    // Same body as the recording calendar; only the callback differs. Nothing in it tells whether
    // the request had its textIn flag set, so a caller that needs to know must remember what it
    // asked.
    if (readReply(handle, packet, [&] { readDates(packet, dates); })) {
        facade.eventCalendarReceived(handle, dates);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeEventList(int32_t handle, Packet& packet,
                                                    PlaybackClientFacade& facade) {
    EventList list;
    const bool read = readReply(handle, packet, [&] {
        // Both flags come before the count, so the size check in readCount measures only the bytes
        // left for entries.
        list.hasPrevious = packet.getBool();
        list.hasNext = packet.getBool();
        readEntries(packet, list.entries);
    });
    if (read) {
        facade.eventListReceived(handle, list);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeTextIn(int32_t handle, Packet& packet,
                                                 PlaybackClientFacade& facade) {
    MediaPosition position;
    TextInFrame frame;
    const bool read = readReply(handle, packet, [&] {
        position.read(packet);
        frame.setChannelMask(packet.getBitMask32());
        frame.setMediaID(static_cast<uint64_t>(packet.getLong()));
        // The time is read in a different form from the plain getDateTime of TextInEntry; the two
        // calls are not interchangeable.
        frame.setDateTime(packet.getDateTimePadLast());
        frame.setHeaderWord(static_cast<uint32_t>(packet.getInt()));
        frame.setSequence(static_cast<uint16_t>(packet.getShort()));
        frame.setWord52(static_cast<uint32_t>(packet.getInt()));
        // One byte longer than the field and zeroed, so the text stays terminated even when all 64
        // wire bytes are in use.
        char text[kTextInTextBytes + 1] = {};
        packet.getBytes(text, kTextInTextBytes);
        frame.setText(text);
        // This mask is not read from the packet; all 32 bits are set.
        frame.setSecondMask(BitMask32(0xFFFFFFFFu));
        // The trailing mask is optional. When fewer than four bytes remain, the reply is still
        // accepted and the transaction marks keep the values the frame was created with. When it
        // is present, bit 0 gives the start and bit 1 the end, and both may be set on one frame.
        if (packet.remaining() >= static_cast<int32_t>(sizeof(uint32_t))) {
            const BitMask32 textInMask = packet.getBitMask32();
            frame.setTransactionStart(textInMask.test(0));
            frame.setTransactionEnd(textInMask.test(1));
        }
    });
    if (read) {
        facade.textInReceived(handle, frame, true, position);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeTextInList(int32_t handle, Packet& packet,
                                                     PlaybackClientFacade& facade) {
    TextInList list;
    const bool read = readReply(handle, packet, [&] {
        list.hasPrevious = packet.getBool();
        list.hasNext = packet.getBool();
        // Read and discarded to step over a word between the flags and the count; without this
        // call that word would be taken for the count.
        packet.getInt();
        readEntries(packet, list.entries);
    });
    if (read) {
        facade.textInListReceived(handle, list);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeStorageList(int32_t handle, Packet& packet,
                                                      PlaybackClientFacade& facade) {
    StorageList list;
    const bool read = readReply(handle, packet, [&] {
        list.flag = packet.getBool();
        // Storage entries end in a string, so the count check with kSize is only a first bound and
        // a long id can still make the read fail.
        readEntries(packet, list.entries);
    });
    if (read) {
        facade.storageListReceived(handle, list);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeStorageChange(int32_t handle, Packet&,
                                                        PlaybackClientFacade& facade) {
    // The body is ignored, so this reply does not go through readReply and cannot be dropped for a
    // short body.
    facade.storageChanged(handle);
    return true;
}

bool PlaybackClientPacketAnalyzer::analyzeAdditionalData(int32_t handle, Packet& packet,
                                                         PlaybackClientFacade& facade) {
    AdditionalDataList entries;
    if (readReply(handle, packet, [&] { readEntries(packet, entries); })) {
        facade.additionalDataReceived(handle, entries);
    }
    return true;
}

bool PlaybackClientPacketAnalyzer::buildRecordingCalendarRequest(Packet& packet, const Date& from,
                                                                 const Date& to) {
    // The dates are sent as given; their order is not checked here.
    packet.begin(PLAYBACK_MESSAGE_RECORDING_CALENDAR);
    packet.putDate(from);
    packet.putDate(to);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildRecordingTimeTableRequest(Packet& packet, const Interval& interval,
                                                                  const BitMask32& channels) {
    packet.begin(PLAYBACK_MESSAGE_RECORDING_TIME_TABLE);
    // Interval first and mask second, the reverse of the section list request.
    packet.putInterval(interval);
    packet.putBitMask32(channels);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildPlayRequest(Packet& packet, const PlayRequest& request) {
    packet.begin(PLAYBACK_MESSAGE_PLAY);
    request.write(packet);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildSectionListRequest(Packet& packet, const Interval& interval,
                                                           const BitMask32& channels) {
    packet.begin(PLAYBACK_MESSAGE_SECTION_LIST);
    packet.putBitMask32(channels);
    packet.putInterval(interval);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildPauseRequest(Packet& packet, const MediaPosition& position) {
    packet.begin(PLAYBACK_MESSAGE_PAUSE);
    // The type is shared with the pause reply, but the bodies differ: a position goes out, a
    // reason word comes back.
    position.write(packet);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildEventCalendarRequest(Packet& packet, const Date& from, const Date& to,
                                                             bool textIn) {
    packet.begin(PLAYBACK_MESSAGE_EVENT_CALENDAR);
    packet.putDate(from);
    packet.putDate(to);
    packet.putBool(textIn);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildEventListRequest(Packet& packet, const EventListRequest& request) {
    packet.begin(PLAYBACK_MESSAGE_EVENT_LIST);
    request.write(packet);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildEventListContinueRequest(Packet& packet, uint32_t maxItemCount,
                                                                 bool forward) {
    // Carries only a direction and a limit, not the filter of the first request. The cast keeps
    // the bits of the limit, so 0xFFFFFFFF travels as -1.
    packet.begin(PLAYBACK_MESSAGE_EVENT_LIST_CONTINUE);
    packet.putBool(forward);
    packet.putInt(static_cast<int32_t>(maxItemCount));
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildJumpToPositionRequest(Packet& packet, const MediaPosition& position,
                                                              uint64_t mediaId) {
    packet.begin(PLAYBACK_MESSAGE_JUMP_TO_POSITION);
    position.write(packet);
    packet.putLong(static_cast<int64_t>(mediaId));
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildJumpToEventRequest(Packet& packet, const MediaPosition& position,
                                                           const BitMask32& channels) {
    // Shares its type with buildJumpToPositionRequest and differs by the mask at the end. The zero
    // fills the eight bytes of the media id, so that the mask stands behind it and is not read as
    // part of it.
    packet.begin(PLAYBACK_MESSAGE_JUMP_TO_POSITION);
    position.write(packet);
    packet.putLong(0);
    packet.putBitMask32(channels);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildJumpToNearPositionRequest(Packet& packet,
                                                                  const MediaPosition& position,
                                                                  const DateTime& time, int32_t value,
                                                                  const BitMask32& channels) {
    packet.begin(PLAYBACK_MESSAGE_JUMP_TO_NEAR_POSITION);
    position.write(packet);
    packet.putDateTime(time);
    packet.putInt(value);
    packet.putBitMask32(channels);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildPlaybackIntervalRequest(Packet& packet, const Interval& interval) {
    packet.begin(PLAYBACK_MESSAGE_PLAYBACK_INTERVAL);
    packet.putInterval(interval);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildTextInListRequest(Packet& packet, const Interval& interval,
                                                          const std::vector<std::string>& texts,
                                                          bool ignoreCase, uint32_t maxItemCount) {
    packet.begin(PLAYBACK_MESSAGE_TEXT_IN_LIST);
    packet.putInterval(interval);
    packet.putInt(static_cast<int32_t>(maxItemCount));
    // The number of texts precedes them because each string varies in length; an empty vector
    // sends 0 and no strings.
    packet.putInt(static_cast<int32_t>(texts.size()));
    for (const std::string& text : texts) {
        // Only a pointer is passed, so a text with an embedded zero character is cut off there.
        packet.putString(text.c_str());
    }
    packet.putBool(ignoreCase);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildTextInListContinueRequest(Packet& packet, uint32_t maxItemCount,
                                                                  bool forward) {
    packet.begin(PLAYBACK_MESSAGE_TEXT_IN_LIST_CONTINUE);
    packet.putBool(forward);
    packet.putInt(static_cast<int32_t>(maxItemCount));
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildJumpToMediaIdRequest(Packet& packet, uint32_t value, uint64_t mediaId,
                                                             const BitMask32& channels) {
    packet.begin(PLAYBACK_MESSAGE_JUMP_TO_MEDIA_ID);
    // The 32-bit value goes ahead of the media id; a TextInEntry carries such a value in jumpValue
    // beside its mediaId.
    packet.putInt(static_cast<int32_t>(value));
    packet.putLong(static_cast<int64_t>(mediaId));
    packet.putBitMask32(channels);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildStorageListRequest(Packet& packet, bool flag) {
    packet.begin(PLAYBACK_MESSAGE_STORAGE_LIST);
    packet.putBool(flag);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildStorageChangeRequest(Packet& packet, const char* storageId) {
    packet.begin(PLAYBACK_MESSAGE_STORAGE_CHANGE);
    // Only the id is sent, without the storageType that accompanies it in a storage list.
    packet.putString(storageId);
    return finish(packet);
}

bool PlaybackClientPacketAnalyzer::buildAdditionalDataRequest(Packet& packet, const Interval& interval,
                                                              int32_t a, int32_t b) {
    packet.begin(PLAYBACK_MESSAGE_ADDITIONAL_DATA);
    packet.putInterval(interval);
    packet.putInt(a);
    packet.putInt(b);
    return finish(packet);
}

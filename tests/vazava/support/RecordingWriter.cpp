/*
 * Fills a storage with frames whose payload can be recomputed from their media ID, and reads
 * stored records back for comparison. write() goes to the media track first, because the timeline
 * entry needs the position that this yields, and files both positions with the payload under the
 * media ID. writeGroups() builds on it, while the two read functions take the storage as an
 * argument and need no writer.
 */
#include "support/RecordingWriter.h"

#include <algorithm>

#include "vazava/Storage.h"
#include "vazava/pager/Page.h"
#include "vazava/util/TrackIterator.h"

PagePosition RecordingWriter::write(const Frame& frame) {
    // Fetched before the write, because the payload pattern and the time stamp are computed from
    // the ID.
    const uint64_t id = _storage.nextMediaID();
    Stored stored;
    stored.payload.resize(frame.length);
    for (uint32_t i = 0; i < frame.length; ++i) {
        stored.payload[i] = patternByte(id, i);
    }
    MediaElement media;
    media.setMediaType(frame.type);
    media.setSequence(frame.sequence);
    media.setStreamID(frame.stream);
    media.setChannelMask(BitMask32(frame.mask));
    media.setDateTime(frame.time);
    media.setClockRate(90000);
    // At a clock rate of 90000, 3000 ticks per ID put successive frames 1/30 second apart.
    media.setTimeStamp(id * 3000);
    media.setPayloadLength(frame.length);
    media.setPayload(stored.payload.data());
    stored.media = _storage.writeMedia(media);
    stored.timeline = _storage.writeTimeline(media, stored.media);
    const PagePosition timeline = stored.timeline;
    _stored[media.mediaID()] = std::move(stored);
    return timeline;
}

void RecordingWriter::writeGroups(const DateTime& start, uint32_t seconds, uint32_t framesPerSecond,
                                  uint32_t mask, uint32_t length) {
    for (uint32_t s = 0; s < seconds; ++s) {
        Frame frame;
        frame.time = start.addSeconds(s);
        frame.mask = mask;
        frame.length = length;
        for (uint16_t i = 0; i < framesPerSecond; ++i) {
            frame.sequence = i;
            write(frame);
        }
        Frame audio = frame;
        audio.type = 1;
        audio.sequence = static_cast<uint16_t>(s + 1);
        audio.length = 40;
        write(audio);
    }
}

std::vector<uint8_t> RecordingWriter::readPayload(Storage& storage, const PagePosition& position,
                                                  uint32_t length) {
    std::vector<uint8_t> bytes;
    Page page(storage.superBlock(), storage.pageCache());
    page.loadReadOnly(position.number());
    const uint32_t size = storage.pageSize();
    uint32_t offset = position.offset() + MediaElement::RecordSize;
    while (bytes.size() < length) {
        // Clamping the offset gives 0 bytes, not a wrapped difference, when the record ends at the
        // page's end. A payload of 100 bytes with 60 left on the page is copied as 60 here and 40
        // from the next page.
        const uint32_t here =
            std::min<uint32_t>(length - static_cast<uint32_t>(bytes.size()), size - std::min(offset, size));
        bytes.insert(bytes.end(), page.image() + offset, page.image() + offset + here);
        if (bytes.size() < length) {
            // The chain ends early, so the caller gets fewer bytes than it asked for.
            if (page.next() == 0) {
                break;
            }
            page.loadReadOnly(page.next());
            offset = Page::IndexData;
        }
    }
    page.unload();
    return bytes;
}

std::vector<TimelineElement> storedTimeline(Storage& storage) {
    std::vector<TimelineElement> elements;
    TrackIterator iterator(&storage, PageType::Timeline);
    TimelineElement element;
    for (iterator.first(); iterator.isValid(); iterator.next()) {
        if (iterator.read(element)) {
            elements.push_back(element);
        }
    }
    return elements;
}

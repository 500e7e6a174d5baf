#pragma once

#include <cstdint>
#include <map>

#include "vazava/TimelineElement.h"
#include "vazava/TimelineLinkedElement.h"
#include "vazava/Track.h"

// The time index of a storage ("TIML"): one element for every stored media, text-in and data element, in
// storage order. A video frame that does not continue the sequence of its mask and stream is refused
// until the next key frame. Once the timeline spans two pages its first page stays loaded for the
// overwrite decisions.
class Timeline : public Track {
public:
    static constexpr uint32_t MediaTypes = 6;

    const PageType& pageType() const override { return PageType::Timeline; }
    uint32_t itemSize() const override { return TimelineElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    void truncateAfter(uint64_t key, IRecordable& scratch) override;
    // Frees the whole pages before the key and the items before it in the new first page.
    void overwrite(uint64_t before) override;

    // Appends the element of a stored record at the media position; the empty position when the
    // element was refused (no timeline element was written). out takes the timeline element.
    PagePosition write(const TimelineLinkedElement& element, const PagePosition& mediaPosition,
                       TimelineElement& out);
    using Track::write;
    // Drops the oldest page; a timeline of one page is deleted whole.
    void removeFirstPage();
    // Time-stamp basis of the oldest page; 0 when empty.
    uint32_t firstTimeStamp();
    // The first media or audio element's media ID of the oldest page (its first key when it holds
    // neither); 0 when empty.
    uint64_t firstMediaID();
    // Whether the element would be refused: a video frame that does not continue its sequence.
    bool refuses(const TimelineLinkedElement& element) const;

private:
    struct VideoSequence {
        uint32_t streamID;
        uint16_t sequence;
    };

    Page* oldestPage();
    void clearMaps();
    // The maps from the elements of the current page, from its last element back.
    void rebuildMaps();
    // Forgets the previous positions that name a page that left the timeline.
    void forgetPage(uint32_t number);

    std::map<uint32_t, VideoSequence> _lastVideoSequence;
    std::map<uint32_t, PagePosition> _lastPosition[MediaTypes];
};

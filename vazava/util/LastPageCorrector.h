#pragma once

#include <cstdint>
#include <string>

#include "vazava/DataElement.h"
#include "vazava/DataIndexElement.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/TextInElement.h"
#include "vazava/TimelineElement.h"
#include "vazava/pager/PageType.h"
#include "vazava/util/StorageUtility.h"

class Exception;
class Page;
class Storage;

// Decides for every track whether the last page the track list names is the real end of the track;
// when not, finds the real one (the timeline from the recording table, the media from the timeline,
// the others along the chain), records it, frees the abandoned page and takes pages still in use out
// of the free list. A last page that cannot be read is blanked.
class LastPageCorrector {
public:
    explicit LastPageCorrector(Storage* storage) : _storage(storage), _utility(storage) {}

    void correct();
    uint32_t realLastPage(const PageType& type);
    bool checkTrackLastPage(const PageType& type);
    uint32_t newLastPage(const PageType& type);
    uint32_t findNewTimelineLastPage();
    uint32_t findNewMediaLastPage();
    uint32_t findNewLastPageNumberFromTrackFirst(const PageType& type);
    uint64_t lastItemID(Page* page, const PageType& type);
    bool isMediaPage(uint32_t number);
    void setLastPage(const PageType& type, uint32_t number);
    void deleteTrack(const PageType& type);
    void logEcc(const PageType& type);
    // Pages that a listed track still holds are never freed.
    void addToFreePage(uint32_t number);
    uint32_t firstPageNumberInSuperBlock(const PageType& type);
    uint32_t lastPageNumberInSuperBlock(const PageType& type);

    static bool isFixedSizeTrack(const PageType& type);

private:
    IRecordable* elementOf(const PageType& type);
    // Whether the page lies in the chain of a track of the track list.
    bool isListed(uint32_t number);
    // Takes the real last page and the predecessors still listed as free out of the free list.
    // The track's last page links on to no page.
    void endTrackAt(const PageType& type, uint32_t real);
    void takeBackUsedPages(const PageType& type, uint32_t real);
    void report(const std::string& text, bool debugOutput = false);
    void logException(const Exception& e);

    Storage* _storage;
    StorageUtility _utility;
    MediaElement _media;
    EventElement _event;
    TextInElement _textIn;
    TimelineElement _timeline;
    RecordingTableElement _record;
    DataElement _data;
    DataIndexElement _dataIndex;
};

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/util/PagePosition.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"
#include "vazava/Timeline.h"
#include "vazava/TimelineElement.h"
#include "vazava/pager/Page.h"

class Storage;

using ElementList = std::vector<TimelineElement>;

// The playback cursor over one storage's timeline: steps filtered by a channel mask, a video frame
// never handed out without the key frame of its group, stretches without the wanted channels skipped
// through the recording table, and the stored records a timeline element points to.
class ResultSet {
public:
    // Stop reasons of the cursor operations.
    static constexpr int32_t NothingFurther = 1;
    static constexpr int32_t PositionInvalid = 2;

    ResultSet() = default;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;
    virtual ~ResultSet();

    virtual bool initToBegin(Storage* storage, bool keyFrameOnlyChains);
    virtual bool initToEnd(Storage* storage, bool keyFrameOnlyChains);
    virtual ResultSet* close();
    virtual bool jumpTo(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                        PagePosition& position);
    virtual bool jumpToEnd(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                           PagePosition& position);
    virtual bool next(const BitMask32& mask, ElementList& list, PagePosition& position, int32_t& stopReason);
    virtual bool next(const BitMask32& mask, TimelineElement& element, PagePosition& position, int32_t& stopReason);
    virtual bool previous(const BitMask32& mask, ElementList& list, PagePosition& position, int32_t& stopReason);
    virtual bool previous(const BitMask32& mask, TimelineElement& element, PagePosition& position,
                          int32_t& stopReason);
    virtual void selectSection(uint32_t) {}
    virtual uint32_t currentSectionID() { return _sectionID; }

    bool current(ElementList& list, PagePosition& position);
    bool currentElement(TimelineElement& element, PagePosition& position);
    PagePosition currentPosition() const { return _timeline.position(); }
    bool seek(const PagePosition& position);
    bool seekBeforeMediaID(uint64_t mediaID, const BitMask32& mask);
    bool seekAtOrAfterMediaID(uint64_t mediaID, const BitMask32& mask);
    bool findFirstTimelineElement(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                  TimelineElement& element, PagePosition& position);
    // pieces point into page buffers and stay valid until the next record is read.
    bool readMedia(const TimelineElement& element, MediaElement& media, const uint8_t* pieces[2],
                   uint32_t lengths[2]);
    bool readTextIn(const TimelineElement& element, TextInElement& textIn);
    bool readData(const TimelineElement& element, DataElement& data);

    Storage* storage() const { return _storage; }

protected:
    bool bind(Storage* storage, bool keyFrameOnlyChains, bool atEnd);
    void rememberKeyFrame(const TimelineElement& element);
    bool needsKeyFrame(const TimelineElement& element) const;
    bool collectFromKeyFrame(const TimelineElement& element, ElementList& list);
    void updateSectionID();
    void clearKeyStreams() { _keyStreams.clear(); }
    Timeline& timeline() { return _timeline; }

private:
    bool isOpen() const { return _mediaPage != nullptr; }
    // Reloads a grown live page: only a private copy of a writer's page, with its stamp unchanged.
    bool reloadGrown(Page& page);
    Page& otherMediaPage() { return _mediaPage == &_mediaPageA ? _mediaPageB : _mediaPageA; }
    bool loadRecordPage(Page& page, const PagePosition& position, const PageType& type);
    // Moves the cursor over the elements of its page beyond it in the direction whose times are still
    // short of the time (earlier going forward, not earlier going backward), reading only their times;
    // the cursor stays on the last of them.
    void passInPage(const DateTime& time, bool forward);

    uint32_t _sectionID = 0;
    Storage* _storage = nullptr;
    Timeline _timeline;
    Page _mediaPageA;
    Page _mediaPageB;
    Page* _mediaPage = nullptr;
    Page _textInPage;
    Page _dataPage;
    std::map<uint32_t, uint32_t> _keyStreams;
    bool _keyFrameOnlyChains = false;
};

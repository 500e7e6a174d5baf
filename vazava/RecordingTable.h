#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "vazava/RecordingSection.h"
#include "vazava/RecordingSegment.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/TimelineElement.h"
#include "vazava/Track.h"

// The summary of what a storage recorded ("RTBL"): a record whenever the recording channels change,
// recording stops, the date changes or a run reaches another timeline page, each in a numbered
// section. The sections are kept in memory, rebuilt from the records when the storage opens.
class RecordingTable : public Track {
public:
    using SectionMap = std::map<uint32_t, RecordingSection>;

    const PageType& pageType() const override { return PageType::RecordingTable; }
    uint32_t itemSize() const override { return RecordingTableElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    // Forgets what the storage overwrote at the front of the table.
    void overwrite(uint64_t key) override;

    // Recording: a written timeline element at its position.
    void record(const TimelineElement& element, const PagePosition& position);
    void closeSection();
    void startSection(uint32_t sectionID);
    uint32_t lastSectionID();
    void initFromSuperBlock(Storage* storage, const DateTime& lastTime,
                            const PagePosition& lastMediaPosition);

    // Section and calendar queries.
    bool hasSection(uint32_t id);
    uint32_t firstSectionID();
    void sectionIDs(std::vector<uint32_t>& list);
    void copySections(SectionMap& map);
    uint32_t nextSectionID(uint32_t id, RecordingSection& out);
    uint32_t previousSectionID(uint32_t id, RecordingSection& out);
    bool recordingSectionBySectionID(uint32_t id, RecordingSection& out);
    uint32_t sectionIDByMediaID(uint64_t id);
    bool isSectionStart(uint64_t id);
    bool firstElementOfSection(uint32_t id, RecordingTableElement& out);
    bool recordingInterval(Interval& out);
    void recordingIntervals(std::vector<Interval>& list);
    void recordingDays(std::set<Date>& days);
    void recordedDates(std::vector<RecordedDate>& list);
    void sectionsWithRecording(const BitMask32& mask, const Interval& interval, std::vector<uint32_t>& list);
    void recordsInInterval(const BitMask32& mask, const Interval& interval,
                           std::list<RecordingTableElement>& list);
    void segments(const BitMask32& mask, const Interval& interval, std::vector<RecordingSegment>& list);
    void collectSectionRecords(uint32_t section, const BitMask32& mask, const Interval& interval,
                               std::list<RecordingTableElement>& list);

    // Searches.
    bool elementByMediaID(uint64_t id, const BitMask32& mask, RecordingTableElement& out, bool skipStops);
    bool searchForward(uint64_t id, const BitMask32& mask, RecordingTableElement& out, bool skipStops);
    bool searchBackward(uint64_t id, const BitMask32& mask, RecordingTableElement& out, bool skipStops);
    bool firstMatchingElement(uint32_t section, const BitMask32& mask, const Interval& interval,
                              RecordingTableElement& out, PagePosition& position, bool skipStops);
    bool firstElementAtOrAfter(uint32_t section, const BitMask32& mask, const DateTime& time,
                               RecordingTableElement& out, bool skipStops);
    bool lastElementAtOrBefore(uint32_t section, const BitMask32& mask, const DateTime& time,
                               RecordingTableElement& out, PagePosition& position, bool skipStops);
    bool lastRecordingEnd(uint32_t section, const BitMask32& mask, const Interval& interval,
                          RecordingTableElement& out);

    // Truncation and relinking.
    void truncateAfter(uint32_t sectionID, uint64_t mediaID, RecordingTableElement& scratch);
    using Track::truncateAfter;
    void changeTimelinePage(uint32_t oldPage, uint32_t newPage, uint32_t stopPage);
    void changeTablePage(uint32_t oldPage, uint32_t newPage);

    // The recording state, as the queries see it.
    RecordingTableElement last();
    RecordingTableElement reserved();
    DateTime lastTime();

private:
    class WalkBudget;
    enum WalkStep { GoOn, Found, Stop };

    // Recording.
    bool isNewSection(const TimelineElement& element) const;
    bool isGap(const TimelineElement& element) const;
    void reserve(const TimelineElement& element, const PagePosition& position);
    void writeReserved(bool continuous);
    void writeEndOfDate();
    void writeContinuous();
    void writeStop();
    // Appends the record; false when the page it needed cost the recording the record describes.
    bool writeRecord(RecordingTableElement& record, bool continuous);
    void clearReservation() { _reserved.clear(); }
    void debugRecord(const char* what, const RecordingTableElement& record);

    // Loading.
    void loadSections(uint32_t lastPage);
    void buildSections();
    bool isStale(uint32_t number, uint32_t offset, uint64_t lastItemID);
    void notePageEnd(Page& page, uint32_t sectionID);
    void createSectionWithLast(const RecordingTableElement& record, const PagePosition& position,
                               uint32_t checksum);
    void completeSectionWithFirst(const RecordingTableElement& record, const PagePosition& position,
                                  uint32_t checksum);
    void prependToSection(const RecordingTableElement& record, const PagePosition& position,
                          uint32_t checksum);
    void dumpSections();

    // Queries; called with _mutex held.
    bool previousRecord(Page& page, RecordingTableElement& record, PagePosition& position);
    bool hasRecordingBackward(uint32_t section, const BitMask32& mask, const Interval& interval,
                              PagePosition& position);
    bool hasRecordingForward(uint32_t section, const BitMask32& mask, const Interval& interval,
                             PagePosition& position);
    // The section as if the pending record had been appended at the table's tail.
    RecordingSection withPending(const RecordingSection& section);
    bool isHighest(uint32_t section) const;
    bool isLiveEnd(const RecordingTableElement& record, const RecordingSection& section) const;
    void completeSectionRecords(uint32_t section, const Interval& interval,
                                std::list<RecordingTableElement>& list);
    // Walks the records from start (read first) while visit answers GoOn; true when it answered Found.
    template <typename Visit> bool walk(const PagePosition& start, bool forward, Visit visit);
    // The first record from start on that the mask takes, beyond id in the walking direction.
    bool searchFrom(const PagePosition& start, bool forward, uint64_t id, const BitMask32& mask,
                    RecordingTableElement& out, bool skipStops);
    // Reads the record at a position of a page of the table; false when it is no record of the table.
    bool readRecord(Page& page, const PagePosition& position, RecordingTableElement& record);

    // Truncation.
    PagePosition removeAfter(Page& page, uint32_t sectionID, uint64_t mediaID, const DateTime& time,
                             RecordingTableElement& scratch);
    void updateInternals(const RecordingTableElement& record, const PagePosition& position, bool replay);
    void resetInternals(uint32_t sectionID);
    void replayTimelineFrom(const RecordingTableElement& record);
    void replayTimeline();
    // Rewrites the records of the pages from the current one back; visit answers whether to go on.
    template <typename Visit> void relink(Visit visit);

    RecordingTableElement _last;
    DateTime _lastTime;
    RecordingTableElement _reserved;
    Mutex _mutex;
    SectionMap _sections;
    PagePosition _lastPosition;
    PagePosition _lastMediaPosition;
    uint32_t _lastSectionID = 0;
    BitMask32 _lastMask{0};
    // Where the last record lies and its page's stamp, as the writer left them: the queries apply the
    // pending record there without touching the page being written.
    PagePosition _tail;
    uint32_t _tailChecksum = 0;
};

#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "basekit/Date.h"
#include "basekit/Interval.h"
#include "basekit/thread/Mutex.h"
#include "vazava/PageTimeIndex.h"
#include "vazava/TextInElement.h"
#include "vazava/Track.h"

// One run of text-in records written with a steadily advancing date and time.
struct TextInSectionEntry {
    Interval interval{DateTime::invalid(), DateTime::invalid()};
    PagePosition firstPosition;
    PagePosition lastPosition;
    uint64_t firstKey = 0;
    uint64_t lastKey = 0;
    uint32_t sectionID = 0;
};

// The request of a word search over the text-in sections.
struct TextInQuery {
    Interval interval{DateTime::invalid(), DateTime::invalid()};
    std::vector<std::string> words;
    uint32_t maxCount = 0;
    // Where a continued search resumes; 0 for a first search.
    uint64_t from = 0;
    // Non-zero: the sections backwards.
    uint8_t direction = 0;
    uint8_t ignoreCase = 0;
};

// The storage's text-in records ("TEXT"). A record whose date differs from the previous one's, or whose
// time of day lies before it, closes the section with a stop record and starts a new one; every record
// links back to its section's first record, so the sections are rebuilt from the disk at open.
class TextInTrack : public Track {
public:
    static constexpr const char* StopText = "Date Time Changed";
    static constexpr uint32_t IntervalSearchLimit = 1000;

    void overwrite(uint64_t before) override;
    const PageType& pageType() const override { return PageType::TextIn; }
    uint32_t itemSize() const override { return TextInElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    void truncateAfter(uint64_t key, IRecordable& scratch) override;
    virtual PagePosition writeElement(TextInElement& element);

    void sectionDates(std::set<Date>& out);
    void intervalSearch(const Interval& query, std::vector<std::string> words, bool ignoreCase,
                        std::list<TextInElement>& results);
    void wordSearch(const TextInQuery& query, uint32_t sectionLimit, std::list<TextInElement>& results,
                    bool& limitReached);
    std::vector<TextInSectionEntry> sections();
    static bool matchesText(const TextInElement& element, const std::vector<std::string>& words,
                            bool ignoreCase);

private:
    void makeSection();
    void writeStop(const TextInElement& trigger);
    void makeNewSection(const TextInElement& element, const PagePosition& position);
    void updateLastSection(const TextInElement& element, const PagePosition& position);
    // Reads the record a link names, on a page that still holds it: of this track, not reused for newer
    // records than the page the link was read on, the offset among its items.
    bool readLinked(uint64_t readerLastKey, const PagePosition& link, TextInElement& out);
    void dumpSections();
    std::vector<TextInSectionEntry> overlapping(const Interval& query);
    void walkForward(const TextInSectionEntry& section, const TextInQuery& query, std::list<TextInElement>& results,
                     bool& limitReached);
    void walkBackward(const TextInSectionEntry& section, const TextInQuery& query, std::list<TextInElement>& results,
                      bool& limitReached);

    PagePosition _lastUpdatePosition;
    // The record at _lastUpdatePosition is a stop record: the next record begins a section.
    bool _afterStop = false;
    DateTime _lastDateTime = DateTime::invalid();
    std::vector<TextInSectionEntry> _sections;
    Mutex _mutex;
    PageTimeIndex _pageTimeIndex;
};

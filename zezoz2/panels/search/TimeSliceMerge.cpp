#include "zezoz2/panels/search/TimeSliceMerge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "zezoz2/panels/search/TimeTable.h"

namespace {
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kLastSecond = kSecondsPerDay - 1;

bool isValidDate(const Date& date) {
    return date.getWord() != Date::kInvalidWord && date.getMonth() >= 1 && date.getMonth() <= 12 &&
           date.getDay() >= 1 && date.getDay() <= Date::daysInMonth(date.getYear(), date.getMonth());
}

// A moment's date as its word, read without a copy of the date.
uint32_t dateWordOf(const DateTime& moment) {
    return static_cast<uint32_t>(moment.getYear()) << 16 | static_cast<uint32_t>(moment.getMonth()) << 8 |
           static_cast<uint32_t>(moment.getDay());
}

// A time's word holds an hour below 24, a minute and a second below 60 (the invalid word's hour is 255);
// tested without a branch per field.
bool isValidClock(uint32_t word) {
    return static_cast<bool>(static_cast<int>(((word >> 16) & 0xFFu) < 24) &
                             static_cast<int>(((word >> 8) & 0xFFu) < 60) &
                             static_cast<int>((word & 0xFFu) < 60));
}

int32_t secondsOfClock(uint32_t word) {
    return static_cast<int32_t>(((word >> 16) & 0xFFu) * 3600 + ((word >> 8) & 0xFFu) * 60 + (word & 0xFFu));
}

// A moment as one ordered number: the date's word above the second of the day, so that within a day one
// second is one step.
int64_t keyOf(uint32_t dateWord, int32_t seconds) {
    return static_cast<int64_t>(dateWord) << 17 | seconds;
}

DateTime momentOf(int64_t key) {
    const auto word = static_cast<uint32_t>(key >> 17);
    const Date date(static_cast<int32_t>(word >> 16), static_cast<int32_t>((word >> 8) & 0xFF),
                    static_cast<int32_t>(word & 0xFF));
    const auto seconds = static_cast<int32_t>(key & 0x1FFFF);
    return DateTime(date, Time(seconds / 3600, seconds / 60 % 60, seconds % 60, 0));
}

struct Span {
    int64_t begin;
    int64_t end;
    bool operator<(const Span& other) const { return begin < other.begin; }
};

// A word no valid date has (month 0): the kept date before any slice was read.
constexpr uint32_t kNoDate = 0;

// The slice within its start's day into span; false for an invalid or inverted slice. The last valid
// date is kept, since a day's slices share one.
[[gnu::always_inline]] inline bool daySpan(const Interval& interval, uint32_t& validDate, Span& span) {
    const DateTime& begin = interval.getBegin();
    const DateTime& end = interval.getEnd();
    const uint32_t beginDate = dateWordOf(begin);
    const uint32_t endDate = dateWordOf(end);
    if ((beginDate ^ validDate) | (endDate ^ validDate)) {
        for (const DateTime* moment : {&begin, &end}) {
            if (dateWordOf(*moment) != validDate) {
                if (!isValidDate(moment->getDate())) {
                    return false;
                }
                validDate = dateWordOf(*moment);
            }
        }
    }
    const uint32_t beginClock = begin.getTime().getWord();
    const uint32_t endClock = end.getTime().getWord();
    if (!(isValidClock(beginClock) & isValidClock(endClock))) {
        return false;
    }
    const int32_t from = secondsOfClock(beginClock);
    span.begin = keyOf(beginDate, from);
    span.end = keyOf(endDate, secondsOfClock(endClock));
    if (span.end < span.begin) {
        return false;
    }
    if (beginDate != endDate) {
        span.end = span.begin - from + kLastSecond;
    }
    return true;
}

// A slice that begins 0 or 1 second after the list's last span extends it; any other is appended.
void joinOrAppend(std::vector<Span>& list, const Span& slice) {
    if (!list.empty()) {
        const int64_t gap = slice.begin - list.back().end;
        if (gap == 0 || gap == 1) {
            list.back().end = slice.end;
            return;
        }
    }
    list.push_back(slice);
}

// The band: the union of the slices that meet. A slice covers its seconds and the links between each
// of them and the next; seconds and links are kept as bits per day, and the band's spans are the covered
// seconds that links join.
class Band {
public:
    // A run of slices within one day and its seams ascending: the seconds after which the next slice of
    // the run began a second later, so that no slice of it links them to the next second.
    void add(const Span& run, const int32_t* seams, const int32_t* seamsEnd);
    bool empty() const { return _days.empty(); }
    std::vector<Span> spans() const;

private:
    static constexpr int32_t kWords = (kSecondsPerDay + 63) / 64;
    using Words = std::array<uint64_t, kWords>;
    struct Day {
        Words covered{};
        // Bit s: some slice covers seconds s and s + 1.
        Words linked{};
    };
    // The bits from..to (within one word: 0-63).
    static uint64_t bitsOf(int32_t from, int32_t to) {
        return (~uint64_t{0} << from) & (~uint64_t{0} >> (63 - to));
    }
    // Calls set(word, its bits) for each word that holds bits of from..to; nothing when to < from.
    template <typename Set> static void eachWord(int32_t from, int32_t to, Set set) {
        if (to < from) {
            return;
        }
        const int32_t first = from >> 6;
        const int32_t last = to >> 6;
        if (first == last) {
            set(first, bitsOf(from & 63, to & 63));
            return;
        }
        set(first, bitsOf(from & 63, 63));
        for (int32_t word = first + 1; word < last; ++word) {
            set(word, ~uint64_t{0});
        }
        set(last, bitsOf(0, to & 63));
    }

    std::map<int64_t, std::unique_ptr<Day>> _days;
    // The day of the last run added (none: keys are never negative), and its bits.
    int64_t _day = -1;
    Day* _current = nullptr;
    // The seams of the run being added; clear between runs.
    Words _holes{};
};

void Band::add(const Span& run, const int32_t* seams, const int32_t* seamsEnd) {
    const int64_t day = run.begin >> 17;
    if (day != _day) {
        std::unique_ptr<Day>& entry = _days[day];
        if (!entry) {
            entry = std::make_unique<Day>();
        }
        _day = day;
        _current = entry.get();
    }
    const auto from = static_cast<int32_t>(run.begin & 0x1FFFF);
    const auto to = static_cast<int32_t>(run.end & 0x1FFFF);
    Words& covered = _current->covered;
    eachWord(from, to,
             [&covered](int32_t word, uint64_t bits) { covered[static_cast<size_t>(word)] |= bits; });
    // The links from..to - 1 but at the seams, which are marked as holes first and cleared as they are used.
    for (const int32_t* seam = seams; seam != seamsEnd; ++seam) {
        _holes[static_cast<size_t>(*seam >> 6)] |= uint64_t{1} << (*seam & 63);
    }
    Words& linked = _current->linked;
    eachWord(from, to - 1, [&linked, this](int32_t word, uint64_t bits) {
        linked[static_cast<size_t>(word)] |= bits & ~_holes[static_cast<size_t>(word)];
        _holes[static_cast<size_t>(word)] = 0;
    });
}

std::vector<Span> Band::spans() const {
    std::vector<Span> merged;
    for (const auto& [day, bits] : _days) {
        const int64_t base = day << 17;
        // A span begins at a covered second not linked to the one before and ends at one not linked to
        // the next; the two alternate along the day.
        uint64_t linkedBefore = 0;
        int32_t from = -1;
        for (int32_t word = 0; word < kWords; ++word) {
            const uint64_t covered = bits->covered[static_cast<size_t>(word)];
            const uint64_t linked = bits->linked[static_cast<size_t>(word)];
            uint64_t begins = covered & ~(linked << 1 | linkedBefore);
            uint64_t ends = covered & ~linked;
            linkedBefore = linked >> 63;
            while (from < 0 ? begins != 0 : ends != 0) {
                if (from < 0) {
                    from = word * 64 + std::countr_zero(begins);
                    begins &= begins - 1;
                } else {
                    merged.push_back({base | from, base | (word * 64 + std::countr_zero(ends))});
                    ends &= ends - 1;
                    from = -1;
                }
            }
        }
    }
    return merged;
}

// The slices joined one after another: a slice of the section and cameras of the run before it that
// begins 0 or 1 second after the run's end extends the run, which joins the section's and each camera's
// lists only when another slice breaks it. A run joins the lists as its slices would one by one, since
// each of them joins the end its predecessor left in every list the run touches.
class SliceRuns {
public:
    static constexpr uint32_t kCameraBits = (1u << TimeTable::kCameras) - 1;

    // Room for the seams of a run of every slice.
    explicit SliceRuns(size_t slices)
        : _seams(new int32_t[std::max<size_t>(slices, 1)]), _seamsEnd(_seams.get()),
          _bandRunSeams(new int32_t[std::max<size_t>(slices, 1)]) {}

    [[gnu::always_inline]] void add(uint32_t section, uint32_t cameras, const Span& span) {
        const auto gap = static_cast<uint64_t>(span.begin - _run.end);
        if (static_cast<int>(section == _section) & static_cast<int>(cameras == _cameras) &
            static_cast<int>(gap <= 1)) {
            // A seam where the slice begins a second after the run: kept without a branch.
            *_seamsEnd = static_cast<int32_t>(_run.end & 0x1FFFF);
            _seamsEnd += gap;
            _run.end = span.end;
            return;
        }
        flush();
        _section = section;
        _cameras = cameras;
        _run = span;
    }
    void flush() {
        if (_run.begin < 0) {
            return;
        }
        if (!_sectionList || _section != _listSection) {
            _listSection = _section;
            _sectionList = &sections[_section];
        }
        joinOrAppend(*_sectionList, _run);
        for (uint32_t cameras = _cameras; cameras != 0; cameras &= cameras - 1) {
            joinOrAppend(rows[static_cast<size_t>(std::countr_zero(cameras))], _run);
        }
        // Cameras recorded together give the same run one after another, which adds nothing to the band.
        const size_t seams = static_cast<size_t>(_seamsEnd - _seams.get());
        if (_run.begin != _bandRun.begin || _run.end != _bandRun.end || seams != _bandSeams ||
            !std::equal(_seams.get(), _seamsEnd, _bandRunSeams.get())) {
            band.add(_run, _seams.get(), _seamsEnd);
            _bandRun = _run;
            _bandSeams = seams;
            std::swap(_seams, _bandRunSeams);
        }
        _seamsEnd = _seams.get();
        _run = {-1, -3};
    }

    std::map<uint32_t, std::vector<Span>> sections;
    std::array<std::vector<Span>, TimeTable::kCameras> rows;
    Band band;

private:
    // No run yet: an end no slice begins 0 or 1 second after.
    Span _run{-1, -3};
    uint32_t _section = 0;
    uint32_t _cameras = 0;
    std::unique_ptr<int32_t[]> _seams;
    int32_t* _seamsEnd;
    // The run last added to the band and its seams.
    Span _bandRun{-1, -3};
    std::unique_ptr<int32_t[]> _bandRunSeams;
    size_t _bandSeams = 0;
    // Slices come section by section: the list of the last one is kept at hand.
    std::vector<Span>* _sectionList = nullptr;
    uint32_t _listSection = 0;
};

// What two or more of the spans (sorted by start) cover, found in one sweep: each span overlaps the
// earlier ones exactly from its start to the least of its end and their latest end.
std::vector<Span> overlapsOf(const std::vector<Span>& sorted) {
    std::vector<Span> common;
    int64_t latest = sorted.empty() ? 0 : sorted.front().end;
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].begin <= latest) {
            common.push_back({sorted[i].begin, std::min(sorted[i].end, latest)});
        }
        latest = std::max(latest, sorted[i].end);
    }
    return common;
}

std::vector<Interval> intervalsOf(const std::vector<Span>& spans) {
    std::vector<Interval> intervals;
    intervals.reserve(spans.size());
    for (const Span& span : spans) {
        intervals.emplace_back(momentOf(span.begin), momentOf(span.end));
    }
    return intervals;
}
} // namespace

MergedTimeSlices mergeTimeSlices(const std::vector<TimeSlice>& slices) {
    SliceRuns runs(slices.size());
    uint32_t validDate = kNoDate;
    Span span{};
    for (const TimeSlice& slice : slices) {
        if (!daySpan(slice.interval, validDate, span)) {
            continue;
        }
        runs.add(slice.sectionId, slice.channels.getFlags() & SliceRuns::kCameraBits, span);
    }
    runs.flush();
    MergedTimeSlices merged;
    for (auto& [id, list] : runs.sections) {
        std::sort(list.begin(), list.end());
        merged.sections[id] = intervalsOf(list);
    }
    std::vector<Span> bandOverlaps;
    for (int32_t camera = 0; camera < TimeTable::kCameras; ++camera) {
        std::vector<Span>& list = runs.rows[static_cast<size_t>(camera)];
        if (list.empty()) {
            continue;
        }
        std::sort(list.begin(), list.end());
        merged.rows[camera] = intervalsOf(list);
        const std::vector<Span> common = overlapsOf(list);
        if (!common.empty()) {
            bandOverlaps.insert(bandOverlaps.end(), common.begin(), common.end());
            merged.overlaps[camera] = intervalsOf(common);
        }
    }
    if (!runs.band.empty()) {
        merged.rows[TimeTable::kBand] = intervalsOf(runs.band.spans());
    }
    if (!bandOverlaps.empty()) {
        std::sort(bandOverlaps.begin(), bandOverlaps.end());
        merged.overlaps[TimeTable::kBand] = intervalsOf(bandOverlaps);
    }
    return merged;
}

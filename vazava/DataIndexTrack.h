#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "basekit/Interval.h"
#include "vazava/DataElement.h"
#include "vazava/DataIndexElement.h"
#include "vazava/RecordingDataSection.h"
#include "vazava/Track.h"

// The index of the data records ("DIDX") at three levels: the first record of every hour (and section),
// of every minute, and of every ten seconds, each with the strongest G-sensor values since the previous
// index record of its level.
class DataIndexTrack : public Track {
public:
    struct LevelState {
        PagePosition lastPosition;
        int32_t g[3] = {0, 0, 0};
    };

    void overwrite(uint64_t before) override;
    const PageType& pageType() const override { return PageType::DataIndex; }
    uint32_t itemSize() const override { return DataIndexElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;

    // Indexes a data record stored at the position.
    void write(const DataElement& element, const PagePosition& dataPosition);
    using Track::write;
    PagePosition flushPending();
    uint32_t lastSectionID() const { return _current.sectionID; }
    // The summary points of one level in the interval, newest first.
    void scaledElements(uint32_t sectionID, uint32_t scale, const Interval& query, std::vector<DataElement>& results);
    // Where in the data track the raw records of the interval begin; page 0 when the index knows none.
    PagePosition findDataStart(uint32_t sectionID, uint32_t scale, const Interval& query);
    void initFromSuperBlock(Storage* storage);
    void traceSections();
    const DataSectionMap& sections() const { return _sections; }

private:
    DataIndexElement fill(uint32_t level, const DataElement& element, const PagePosition& dataPosition);
    PagePosition writeIndex(const DataIndexElement& element);
    // A first record that names an hour record the overwrite removed becomes the hour record.
    void repairCutBeginning();
    bool readAt(const PagePosition& position, DataIndexElement& out);
    PagePosition refine(const PagePosition& start, uint32_t level, const Interval& query);

    DataSectionMap _sections;
    std::map<uint32_t, LevelState> _levels;
    DataIndexElement _current;
    DataIndexElement _pending;
    PagePosition _hourPosition;
};

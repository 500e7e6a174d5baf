#pragma once

#include <cstdint>
#include <vector>

#include "basekit/Interval.h"
#include "vazava/DataElement.h"
#include "vazava/Track.h"

// The storage's data records ("DATA"): G-sensor readings, a vehicle state and a text per record.
class DataTrack : public Track {
public:
    void overwrite(uint64_t before) override;
    const PageType& pageType() const override { return PageType::Data; }
    uint32_t itemSize() const override { return DataElement::RecordSize; }
    bool close(bool flush) override;
    virtual PagePosition writeElement(const DataElement& element);

    // The records of the interval, walking forward from the start.
    void dataElements(const PagePosition& start, uint32_t sectionID, const Interval& query,
                      std::vector<DataElement>& results);
    const DataElement& lastUpdatedElement() const { return _lastUpdatedElement; }

private:
    DataElement _lastUpdatedElement;
};

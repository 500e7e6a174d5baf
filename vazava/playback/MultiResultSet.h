#pragma once

#include <cstdint>

#include "vazava/playback/ResultSet.h"

class StorageGroup;

// A result set over a storage group: it moves to the member that holds the next or previous
// recording section when playback crosses from one section into another member's.
class MultiResultSet : public ResultSet {
public:
    ~MultiResultSet() override = default;

    // storage must be a StorageGroup.
    bool initToBegin(Storage* storage, bool keyFrameOnlyChains) override;
    bool initToEnd(Storage* storage, bool keyFrameOnlyChains) override;
    bool jumpTo(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                PagePosition& position) override;
    bool jumpToEnd(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                   PagePosition& position) override;
    using ResultSet::next;
    using ResultSet::previous;
    bool next(const BitMask32& mask, TimelineElement& element, PagePosition& position, int32_t& stopReason) override;
    bool previous(const BitMask32& mask, TimelineElement& element, PagePosition& position,
                  int32_t& stopReason) override;
    void selectSection(uint32_t sectionID) override;
    uint32_t currentSectionID() override { return _currentSectionID; }

    bool changeToNextStorage(uint32_t sectionID);
    bool changeToPreviousStorage(uint32_t sectionID);
    bool changeStorageBySectionID(uint32_t sectionID);
    bool moveToNextSection(uint32_t sectionID);
    bool moveToPreviousSection(uint32_t sectionID);

private:
    void logChange(const char* what, Storage* storage);

    StorageGroup* _group = nullptr;
    bool _keyOnly = false;
    uint32_t _currentSectionID = 0;
};

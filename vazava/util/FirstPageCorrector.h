#pragma once

#include <cstdint>
#include <string>

#include "basekit/Exception.h"

#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"
#include "vazava/util/StorageUtility.h"

class Storage;
class TrackListItem;

// Makes the first page that the track list names for each track agree with the page chain on disk:
// finishes a head cut that a crash interrupted, in either direction.
class FirstPageCorrector {
public:
    explicit FirstPageCorrector(Storage* storage);

    void correct();
    bool checkFirstPage(const TrackListItem& item);
    void validateJournalRollback(const TrackListItem& item);
    void updateTrackFirst(const TrackListItem& item);
    void updateToRealFirst(const PageType& type, uint32_t number, uint32_t checksum);
    void addToFreePage(uint32_t number);
    void deleteTrack(const PageType& type);

private:
    void report(const std::string& text);
    void logException(const Exception& e);

    Storage* _storage;
    StorageUtility _utility;
    Page _page;
};

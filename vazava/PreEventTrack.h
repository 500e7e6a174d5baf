#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "vazava/MediaElement.h"
#include "vazava/Track.h"

// The fate of one pre-event page not yet settled.
struct PreEventPageEntry {
    uint64_t firstKey = 0;
    uint64_t lastKey = 0;
    uint32_t checksum = 0;
    uint32_t previousPage = 0;
    uint32_t nextPage = 0;
    uint32_t previousChecksum = 0;
    uint32_t nextChecksum = 0;
    // At least one frame of the page is wanted.
    bool kept = false;
    // The page's last frame continues on the next page.
    bool continues = false;
    // All its frames were kept or released.
    bool settled = false;
    // No more frames go into it.
    bool closed = false;
};

// Media that arrived before an event ("PEVT"). Its pages are taken from the free pages but stay free on
// disk until a timeline flush commits the wanted ones; a page whose frames were all released is dropped
// and its number used again.
class PreEventTrack : public Track {
public:
    void overwrite(uint64_t before) override;
    Page* allocateNextPage(IPageInitializer* initializer) override;
    uint32_t newPageNumber() override;
    const PageType& pageType() const override { return PageType::PreEvent; }
    uint32_t itemSize() const override { return MediaElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    PagePosition write(const IRecordable& element) override;
    // Pre-event pages reach the disk through the storage's page flush and commitBefore.
    void flush() override {}
    bool holdsMedia() const override { return true; }
    bool isEmpty() override;

    void keepPage(const IRecordable& element, const PagePosition& position);
    void releasePage(const IRecordable& element, const PagePosition& position);
    // Commits the wanted pages whose first frame is at most the key, in one transaction.
    void commitBefore(uint64_t key);
    void dropPage(uint32_t page, PreEventPageEntry& entry);

    const std::map<uint32_t, PreEventPageEntry>& pageEntries() const { return _pageEntries; }
    const std::list<uint32_t>& recycledPages() const { return _recycledPages; }

private:
    // Every committed page freed and the track out of the track list; the pending page that followed the
    // last one begins a chain of its own.
    void deleteCommitted(const FreePageList& freed, uint32_t last);
    // The pending page's record of its previous page, after the page became the first one.
    void forgetPrevious(uint32_t number);
    // Sets a neighbour's link in its header: the current page in memory, another one on disk.
    void relink(uint32_t number, bool backward, uint32_t page, uint32_t checksum);

    std::list<uint32_t> _recycledPages;
    std::map<uint32_t, PreEventPageEntry> _pageEntries;
};

#pragma once

#include <cstdint>
#include <memory>

#include "vazava/IOverwritePreparer.h"
#include "vazava/MediaElement.h"
#include "vazava/Track.h"

class FreePageList;

// The track of the storage's media records ("MDEA"): a 64-byte header, then a payload of its own length
// that may continue on the next page. Its oldest pages are freed through an overwrite preparer, which
// must agree with the timeline on the track's new first page.
class MediaTrack : public Track {
public:
    static constexpr uint32_t MaxOverwriteErrors = 4;

    ~MediaTrack() override;

    const PageType& pageType() const override { return PageType::Media; }
    uint32_t itemSize() const override { return MediaElement::RecordSize; }
    bool holdsMedia() const override { return true; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    Page* allocateNextPage(IPageInitializer* initializer) override;
    void overwriteAll() override;
    // Frees the media pages whose elements all lie before the key; VazavaException "Overwrite error"
    // when the preparer and the timeline disagree on the new first page.
    void overwrite(uint64_t before) override;

    // Cuts the track at a position: the record there and all behind it are gone.
    void truncateAfter(const PagePosition& position);
    using Track::truncateAfter;
    void removeAfter(Page& page, const PagePosition& position, IRecordable& scratch);
    using Track::removeAfter;
    void setAsFirstPage(uint32_t number, uint64_t before, FreePageList& pages);
    // The media page of the first timeline element that leads to one; 0 when none does.
    uint32_t findFirstPageByTimeline();
    uint32_t overwriteErrorCount() const { return _overwriteErrorCount; }

private:
    void replacePreparer();
    // Every page of the chain from the track list's first page to its last.
    void collectChain(FreePageList& pages);
    // Both logs at once: the process log and the storage's log track.
    void logOverwrite(const char* text);

    std::unique_ptr<IOverwritePreparer> _preparer;
    uint32_t _overwriteErrorCount = 0;
};

// A storage file and a recorder disk image from the input, each opened read-only and writable (the
// journal replayed), then every track walked with the cursor, the iterator and the storage utility.
#include <map>
#include <memory>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "support/TestStorage.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"
#include "vazava/storage/DiskStorage.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {

// The tracks every walk looks at, with the item sizes their writers use.
const std::pair<PageType, uint32_t> kTracks[] = {
    {PageType::Event, 64}, {PageType::Media, 64}, {PageType::TextIn, 64}, {PageType::Log, 64}};

// Owns one RecordTrack for each entry of kTracks and offers them to the base class through
// track(). They are made in the constructor, so they exist before the storage is opened.
class FuzzDiskStorage : public DiskStorage {
public:
    explicit FuzzDiskStorage(const std::string& path) : DiskStorage(path.c_str()) {
        for (const auto& [type, itemSize] : kTracks) {
            _tracks[type] = std::make_unique<RecordTrack>(type, itemSize);
        }
    }
    // Closes while _tracks is alive and track() still resolves to the override here. It also runs
    // after openAndWalk() has closed the storage, and after an open that failed.
    ~FuzzDiskStorage() override { close(false); }

protected:
    // A page type outside kTracks gives null. The pointer is borrowed; the map keeps the track.
    Track* track(const PageType& type) override {
        auto found = _tracks.find(type);
        return found == _tracks.end() ? nullptr : found->second.get();
    }

private:
    std::map<PageType, std::unique_ptr<Track>> _tracks;
};

// Goes forwards from the first position, then backwards from the last, each direction with its own
// seek. The 4096 steps are a bound for damaged storage, where positions that lead back to each
// other would otherwise keep the walk going for good.
void walkWithCursor(Storage& storage, const PageType& type, Track& track) {
    EventElement element;
    int32_t status = 0;
    StorageUtility utility(&storage);
    if (track.seek(utility.firstPosition(type)) && track.current(element, status)) {
        for (int32_t steps = 0; steps < 4096 && track.next(element, status); ++steps) {
        }
    }
    if (track.seek(utility.lastPosition(type)) && track.current(element, status)) {
        for (int32_t steps = 0; steps < 4096 && track.previous(element, status); ++steps) {
        }
    }
}

// Three independent walks, each with its own try block, so an Exception in one does not keep the
// others from running. A null track leaves out only the cursor walk.
void walkTrack(Storage& storage, const PageType& type, Track* track) {
    if (track) {
        try {
            walkWithCursor(storage, type, *track);
        } catch (const Exception&) {
        }
    }
    try {
        TrackIterator iterator(&storage, type);
        EventElement element;
        // The count is not reset between the two loops, so both share 8192 steps: after a forward
        // walk of 100 the backward one may take 8092, after a full 4096 another 4096.
        int32_t steps = 0;
        for (iterator.first(); iterator.isValid() && steps < 4096; iterator.next(), ++steps) {
            iterator.read(element);
        }
        for (iterator.last(); iterator.isValid() && steps < 8192; iterator.previous(), ++steps) {
        }
    } catch (const Exception&) {
    }
    try {
        StorageUtility utility(&storage);
        EventElement element;
        utility.isEmpty(type);
        utility.readFirstItem(type, element);
        utility.readLastItem(type, element);
        PagePosition position = utility.firstPosition(type);
        for (int32_t steps = 0; steps < 4096 && !position.isNull(); ++steps) {
            position = utility.nextPosition(position, &element);
        }
    } catch (const Exception&) {
    }
}

// An open that throws or returns false is an accepted outcome and ends the pass without a walk.
// The track pointers are borrowed from the storage and must stay valid until this returns.
template <typename Open> void openAndWalk(Storage& storage, Open open, const std::map<PageType, Track*>& tracks) {
    bool opened = false;
    try {
        opened = open();
    } catch (const Exception&) {
        return;
    }
    if (!opened) {
        return;
    }
    for (const auto& [type, itemSize] : kTracks) {
        (void)itemSize;
        const auto found = tracks.find(type);
        walkTrack(storage, type, found == tracks.end() ? nullptr : found->second);
    }
    try {
        storage.close(true);
    } catch (const Exception&) {
    }
}

// The read-only pass comes first so that it sees the input's own bytes; the writable one may
// change the file. Each pass has a new storage object, so nothing read in the first reaches the
// second.
void asStorageFile(const std::string& path) {
    for (const bool write : {false, true}) {
        TestStorage storage(TestStorage::FixedSize);
        // A fixed 1 MiB with pages of 4096 bytes, or 256 pages' worth, whatever the length of the
        // input file.
        storage.setStorageSize(1u << 20, 4096);
        std::map<PageType, Track*> tracks;
        for (const auto& [type, itemSize] : kTracks) {
            tracks[type] = &storage.addTrack(type, itemSize);
        }
        openAndWalk(storage, [&] { return storage.open(path.c_str(), write); }, tracks);
    }
}

void asDiskImage(const std::string& path) {
    for (const bool write : {false, true}) {
        FuzzDiskStorage storage(path);
        // The map is empty because this storage finds its tracks through its own track();
        // walkTrack() then gets null and runs the iterator and utility walks only.
        openAndWalk(storage, [&] { return storage.open(path.c_str(), write); }, {});
    }
}

} // namespace

DVR_FUZZ_TARGET(fuzzStorage) {
    fuzz::quietDebugOutput();
    const std::string path = fuzz::scratchFolder() + "/storage.img";
    fuzz::writeFile(path, data, size);
    asStorageFile(path);
    fuzz::writeFile(path, data, size); // the writable open may have changed it
    asDiskImage(path);
    return 0;
}

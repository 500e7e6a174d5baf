/*
 * Interrupts structural changes to a disk storage at each of their writes and checks that
 * reopening finds the state before or after the change, never a mixture. prepare() builds an image
 * with five full event pages, runWithFault() opens it and performs a change while a FaultDevice
 * fails or tears writes, and expectWholeState() reopens it with correction, which replays the
 * journal. The fixture's image is the only thing carried between these steps, and each faulted run
 * needs a freshly prepared one. A first run without a fault counts the writes, which sets the
 * range of the loop. Two further tests kill a writing process and cut a page out of a long free
 * list.
 */
#include "vazava/storage/DiskStorage.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "basekit/Exception.h"
#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/FaultDevice.h"
#include "support/KilledWriter.h"
#include "vazava/EventElement.h"
#include "vazava/FreePageList.h"
#include "vazava/MediaElement.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/pager/Page.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/OverwriteTransaction.h"
#include "vazava/transaction/TransactionLogList.h"
#include "vazava/transaction/TrackDeletionTransaction.h"
#include "vazava/transaction/TruncateAfterTransaction.h"

namespace {

constexpr uint32_t PageSize = 65536;
constexpr uint32_t Pages = 20;
// (65536 - 128) / 64 = 1022 events with nothing left over, so five full pages hold 5110 events.
constexpr uint32_t EventsPerPage = (PageSize - 128) / 64;

// FailFrom lets k writes through and fails those after them, so its k starts at 0; TearAt damages
// the k-th write, so its k starts at 1.
enum class Fault { FailFrom, TearAt };

// One structural change done to a storage whose event track holds five pages.
struct Change {
    const char* name;
    std::function<void(TestDiskStorage&, const std::vector<uint32_t>&)> run;
    // The event pages once the change is complete.
    std::function<std::vector<uint32_t>(const std::vector<uint32_t>&)> after;
};

// Takes the half-open range [from, to) of the chain: runOf(pages, 2, 5) gives the third to the
// fifth page.
FreePageList runOf(const std::vector<uint32_t>& pages, size_t from, size_t to) {
    FreePageList list;
    for (size_t i = from; i < to; ++i) {
        // Added one by one, because pages that follow each other in the chain need not have
        // neighbouring numbers.
        list.addRange(pages[i], pages[i]);
    }
    list.compact();
    return list;
}

void writeEvents(Track& track, uint64_t& key, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        EventElement element;
        // The caller's counter moves along, so successive calls give an unbroken sequence: a key
        // of 5110 makes the next event 5111. The checks for gaps rely on this.
        element.setMediaID(++key);
        track.write(element);
    }
}

// The event track's first page goes back to the free list.
void releaseOldestPage(TestDiskStorage& storage) {
    TrackListItem item;
    storage.superBlock()->findTrack(PageType::Event, item);
    Page first(storage.superBlock(), storage.pageCache());
    // The header is enough here, as only the link to the second page is needed. The track must
    // have at least two pages, since the second becomes its new start.
    first.readHeader(item.firstPage());
    Page page(storage.superBlock(), storage.pageCache());
    page.load(first.next());
    // The new first page must not point back to a page that is about to be free, so link and
    // checksum are both cleared.
    page.setPrevious(0);
    page.setPreviousChecksum(Page::InvalidPageChecksum);
    FreePageList freed;
    freed.addRange(item.firstPage(), item.firstPage());
    // Freed page and changed neighbour go into one transaction, so that an interruption cannot
    // leave just one of the two in effect.
    OverwriteTransaction(&storage, freed, &page, true, true).commit();
}

const Change Changes[] = {
    {"page flush",
     [](TestDiskStorage& storage, const std::vector<uint32_t>&) {
         // The last page is full: one more event opens a page, whose first flush is the transaction.
         Track& events = storage.addTrack(PageType::Event, 64);
         // Continues after the 5110 events already stored; the one new event has key 5111.
         uint64_t key = 5 * EventsPerPage;
         writeEvents(events, key, 1);
         events.flush();
     },
     nullptr},
    {"truncate after",
     [](TestDiskStorage& storage, const std::vector<uint32_t>& pages) {
         Page page(storage.superBlock(), storage.pageCache());
         page.load(pages[1]);
         // The second page becomes the end of the chain, so its forward link and the checksum that
         // belongs to it are cleared.
         page.setNext(0);
         page.setNextChecksum(Page::InvalidPageChecksum);
         // Frees the third to the fifth page; the first two remain.
         TruncateAfterTransaction(&storage, runOf(pages, 2, pages.size()), &page).commit();
     },
     [](const std::vector<uint32_t>& pages) {
         return std::vector<uint32_t>(pages.begin(), pages.begin() + 2);
     }},
    {"track deletion",
     [](TestDiskStorage& storage, const std::vector<uint32_t>& pages) {
         // All five pages are freed and the track itself goes, so the expected page list is empty.
         TrackDeletionTransaction(&storage, runOf(pages, 0, pages.size()), PageType::Event).commit();
     },
     [](const std::vector<uint32_t>&) { return std::vector<uint32_t>(); }},
    {"overwrite",
     [](TestDiskStorage& storage, const std::vector<uint32_t>& pages) {
         Page page(storage.superBlock(), storage.pageCache());
         page.load(pages[2]);
         // The third page becomes the first, so it loses its backward link, the mirror image of
         // the truncation.
         page.setPrevious(0);
         page.setPreviousChecksum(Page::InvalidPageChecksum);
         OverwriteTransaction(&storage, runOf(pages, 0, 2), &page, true, true).commit();
     },
     [](const std::vector<uint32_t>& pages) {
         return std::vector<uint32_t>(pages.begin() + 2, pages.end());
     }},
};

class DiskStorageCrashTest : public ::testing::Test {
protected:
    // A fresh image whose event track holds five full pages; answers its pages.
    std::vector<uint32_t> prepare() {
        // A new image replaces the last one, so nothing from an earlier fault reaches the next
        // run.
        image = std::make_unique<DiskImage>(Pages, PageSize);
        {
            TestDiskStorage storage(image->path());
            storage.open(image->path().c_str(), true);
            StorageFormatParameter parameter;
            parameter.pageSize = PageSize;
            storage.format(parameter);
            // One frame makes it a recording, which the correction keeps.
            const uint8_t payload[16] = {};
            MediaElement frame;
            frame.setMediaID(1);
            frame.setPayloadLength(sizeof payload);
            frame.setPayload(payload);
            storage.mediaTrack().write(frame);
            uint64_t key = 0;
            // Exactly fills five pages, so the page flush change has to open a sixth.
            writeEvents(storage.addTrack(PageType::Event, 64), key, 5 * EventsPerPage);
            // The storage is closed and left before the image is opened again below, so the page
            // list comes from what is on the disk.
            EXPECT_TRUE(storage.close(true));
        }
        auto storage = open();
        return checkConsistent(*storage).tracks[PageType::Event];
    }

    std::unique_ptr<TestDiskStorage> open() {
        auto storage = std::make_unique<TestDiskStorage>(image->path());
        // A failed opening is recorded without ending the test; the consistency checks that follow
        // then work on that storage.
        EXPECT_TRUE(storage->open(image->path().c_str(), true, Storage::Correct));
        return storage;
    }

    // Runs the change with the fault armed at write k; true when the change failed.
    bool runWithFault(const Change& change, const std::vector<uint32_t>& pages, Fault fault, uint32_t k,
                      uint32_t* writes = nullptr) {
        // Opened before the fault device exists, so the writes of opening are neither counted nor
        // hit.
        auto storage = open();
        bool failed = false;
        {
            FaultDevice device;
            if (fault == Fault::FailFrom) {
                device.failWritesAfter(k);
            } else {
                device.tearWriteAtSector(k);
            }
            try {
                change.run(*storage, pages);
            } catch (const Exception&) {
                // Only this exception type counts as the expected failure; anything else ends the
                // test with an error.
                failed = true;
            }
            // Read before the storage goes away, so the count covers the change alone.
            if (writes) {
                *writes = device.writeCalls();
            }
            storage.reset(); // the machine stops: nothing more is written
        }
        return failed;
    }

    // Reopens after the crash and checks the storage holds the state before or after the change whole,
    // with every event that was stored before it.
    void expectWholeState(const Change& change, const std::vector<uint32_t>& before,
                          const std::string& where) {
        auto storage = open();
        const StoredLayout layout = checkConsistent(*storage);
        // A rolled-back page flush leaves the old last page linking to a page that is free again: after
        // the correction no track links on to a free page.
        for (const auto& [type, pages] : layout.tracks) {
            Page last(storage->superBlock(), storage->pageCache());
            // A track in the layout must have at least one page, as its last page is looked up
            // here.
            last.readHeader(pages.back());
            EXPECT_FALSE(last.next() != 0 && layout.freePages.count(last.next()))
                << where << ": last page " << pages.back() << " links to free page " << last.next();
        }
        TrackListItem journal;
        ASSERT_TRUE(storage->superBlock()->findTrack(PageType::Journal, journal)) << where;
        // An entry left over would be replayed at the next opening, so the journal has to be empty
        // once correction is done.
        EXPECT_EQ(storage->journalingHandler().journalPage().itemCount(), 0u) << where;
        const auto found = layout.tracks.find(PageType::Event);
        // After a track deletion there is no event track to find; an empty list lets that case be
        // compared like the others.
        const std::vector<uint32_t> pages =
            found == layout.tracks.end() ? std::vector<uint32_t>() : found->second;
        std::vector<uint64_t> keys = storedEventKeys(*storage, pages);
        if (!change.after) {
            // Page flush: the new page is in the track with its event, or not at all.
            ASSERT_GE(pages.size(), before.size()) << where;
            EXPECT_EQ(std::vector<uint32_t>(pages.begin(), pages.begin() + static_cast<long>(before.size())),
                      before)
                << where;
            EXPECT_LE(pages.size(), before.size() + 1) << where;
            // Page and event must arrive together: five pages mean 5110 events, six mean 5111.
            EXPECT_EQ(keys.size(), 5 * EventsPerPage + (pages.size() - before.size())) << where;
        } else {
            const std::vector<uint32_t> after = change.after(before);
            // The whole list must match one of the two states, so a chain that was only partly
            // shortened fails.
            EXPECT_TRUE(pages == before || pages == after) << where;
        }
        // Only the steps between keys are checked, not the first key: after the overwrite the
        // oldest two pages are gone and the sequence starts at 2 * 1022 + 1 = 2045.
        for (size_t i = 1; i < keys.size(); ++i) {
            if (keys[i] != keys[i - 1] + 1) {
                ADD_FAILURE() << where << ": keys break at " << i;
                break;
            }
        }
    }

    std::unique_ptr<DiskImage> image;
};

} // namespace

TEST_F(DiskStorageCrashTest, EveryWriteOfEveryChangeMayFail) {
    for (const Change& change : Changes) {
        // Made anew for each change, so each of them must bring about all four replay outcomes by
        // itself.
        DebugCapture log;
        const std::vector<uint32_t> pages = prepare();
        ASSERT_EQ(pages.size(), 5u);
        uint32_t writes = 0;
        // The limit is far beyond the writes a change makes, so no write fails and the run only
        // counts them.
        ASSERT_FALSE(runWithFault(change, pages, Fault::FailFrom, 0xFFFFFFFu, &writes)) << change.name;
        expectWholeState(change, pages, std::string(change.name) + " without fault");
        ASSERT_GT(writes, 3u) << change.name;
        // From 0, where the very first write fails, to writes - 1, where only the last one does.
        // Some write is hit each time, so the change must report failure.
        for (uint32_t k = 0; k < writes; ++k) {
            // The previous round left a changed image behind, so each round starts on a new one.
            const std::vector<uint32_t> fresh = prepare();
            const std::string where = std::string(change.name) + ", writes fail after " + std::to_string(k);
            EXPECT_TRUE(runWithFault(change, fresh, Fault::FailFrom, k)) << where;
            expectWholeState(change, fresh, where);
        }
        // Every outcome of the replay was met on the way.
        for (const char* outcome :
             {"[JOURNAL] Empty", "[JOURNAL] All transaction failed. Just cleanup journal.",
              "ROLLBACK: ", "[JOURNAL] All transaction succeeds except clear log. (commited)"}) {
            EXPECT_TRUE(log.contains(outcome)) << change.name << ": " << outcome;
        }
    }
}

TEST_F(DiskStorageCrashTest, EveryWriteOfEveryChangeMayBeTorn) {
    DebugCapture quiet;
    for (const Change& change : Changes) {
        const std::vector<uint32_t> pages = prepare();
        uint32_t writes = 0;
        // Counts the writes for the loop; the outcome without a fault is judged in the test before
        // this one.
        runWithFault(change, pages, Fault::FailFrom, 0xFFFFFFFu, &writes);
        // Includes the last write: tearing it must make the change fail as well.
        for (uint32_t k = 1; k <= writes; ++k) {
            const std::vector<uint32_t> fresh = prepare();
            const std::string where = std::string(change.name) + ", write " + std::to_string(k) + " torn";
            EXPECT_TRUE(runWithFault(change, fresh, Fault::TearAt, k)) << where;
            expectWholeState(change, fresh, where);
        }
    }
}

TEST_F(DiskStorageCrashTest, KilledWriterLeavesAStorageThatOpens) {
    prepare();
    // The writer runs apart from the test and is stopped from outside. An empty answer is the
    // expected end.
    const std::string ended = killWriterAfterReady(
        [&](const std::function<void()>& ready) {
            TestDiskStorage storage(image->path());
            if (!storage.open(image->path().c_str(), true, Storage::Correct)) {
                return;
            }
            Track& events = storage.addTrack(PageType::Event, 64);
            // Goes on after the prepared 5110 events, so old and new keys form one sequence.
            uint64_t key = 5 * EventsPerPage;
            // Round and round: pages are taken, written and given back until the parent stops it.
            for (;;) {
                // Giving back the oldest page in time lets the loop run on without filling the
                // 20-page disk.
                if (storage.freePageCount() < 2) {
                    releaseOldestPage(storage);
                }
                // 1022 / 4 = 255 events a round. Four rounds make 1020, two short of a page, so
                // the page border falls at a different place among the flushes as the loop goes
                // on.
                writeEvents(events, key, EventsPerPage / 4);
                events.flush();
                ready();
            }
        },
        20000);
    ASSERT_EQ(ended, "");

    DebugCapture quiet;
    auto storage = open();
    const StoredLayout layout = checkConsistent(*storage);
    const std::vector<uint64_t> keys = storedEventKeys(*storage, layout.tracks.at(PageType::Event));
    // At least two pages of events must survive; a storage emptied by the correction would
    // otherwise pass the check for gaps.
    ASSERT_GE(keys.size(), 2 * EventsPerPage);
    for (size_t i = 1; i < keys.size(); ++i) {
        ASSERT_EQ(keys[i], keys[i - 1] + 1);
    }
}

namespace {

constexpr uint32_t LongListPages = 130;

// A disk whose free list holds a run for every other page: more runs than the free-list page's first
// block holds beside its header.
std::unique_ptr<DiskImage> fragmentedDisk() {
    auto image = std::make_unique<DiskImage>(LongListPages, PageSize);
    TestDiskStorage storage(image->path());
    storage.open(image->path().c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    storage.format(parameter);
    IFreePageAllocator* allocator = storage.freePageAllocator();
    // Takes pages 5, 7 and so on up to 129, so the even pages between them stay as runs of one
    // page each.
    for (uint32_t page = 5; page < LongListPages; page += 2) {
        allocator->take(page);
    }
    // Brings the cut-up list to the disk before closing, as the test works on copies of this
    // image.
    allocator->flush();
    EXPECT_TRUE(storage.close(true));
    return image;
}

// Takes every page the allocator hands out; none twice, none a track holds.
std::set<uint32_t> drain(TestDiskStorage& storage, const std::string& where) {
    // The pages taken to cut the list into runs are in no track: only the tracks' chains count as used.
    std::set<uint32_t> used;
    SuperBlock* superBlock = storage.superBlock();
    for (uint32_t i = 0; i < superBlock->trackCount(); ++i) {
        TrackListItem item;
        superBlock->readTrackAt(i, item);
        Page page(superBlock, storage.pageCache());
        // The step limit ends the walk even if damaged links form a circle.
        for (uint32_t number = item.firstPage(), steps = 0; number != 0 && steps <= LongListPages; ++steps) {
            used.insert(number);
            // Ends at the page the track names as its last, even if that page still links onward.
            if (number == item.lastPage()) {
                break;
            }
            page.readHeader(number);
            number = page.next();
        }
    }
    std::set<uint32_t> handed;
    IFreePageAllocator* allocator = storage.freePageAllocator();
    // Also limited: an allocator that kept repeating pages would be reported below instead of
    // looping for ever.
    for (uint32_t steps = 0; steps <= LongListPages; ++steps) {
        const uint32_t page = allocator->allocate();
        // Page 0 is the allocator's answer when nothing is free.
        if (page == 0) {
            break;
        }
        EXPECT_TRUE(handed.insert(page).second) << where << ": page " << page << " handed out twice";
        EXPECT_FALSE(used.count(page)) << where << ": page " << page << " is in a track";
        // Claimed before the next page is asked for, so a second appearance of the same page is a
        // real double.
        allocator->take(page);
    }
    return handed;
}

} // namespace

TEST(LongFreeListCrashTest, RemovingARunFromALongFreeListHandsNoPageOutTwice) {
    DebugCapture quiet;
    auto image = fragmentedDisk();
    const uint64_t size = image->areaOffset() + image->areaBytes();
    // The whole image with the target page still free; every faulted run starts from these bytes.
    const std::vector<uint8_t> pristine = image->bytes(0, static_cast<uint32_t>(size));
    // Page 120 is even and lies between the taken pages 119 and 121, so removing it removes a
    // whole run from the list.
    const uint32_t target = LongListPages - 10; // a one-page run late in the list
    const auto take = [&](Fault fault, uint32_t k) {
        TestDiskStorage storage(image->path());
        EXPECT_TRUE(storage.open(image->path().c_str(), true, Storage::Correct));
        EXPECT_TRUE(storage.freePageAllocator()->isFree(target));
        FaultDevice device;
        if (fault == Fault::FailFrom) {
            // With TearAt and k = 0 neither branch arms a fault; that call serves to count the
            // writes.
            device.failWritesAfter(k);
        } else if (k != 0) {
            device.tearWriteAtSector(k);
        }
        try {
            TransactionLogList logs(&storage);
            logs.add(new ExtractFreePageTransactionLog(&storage, target));
            logs.execute();
        } catch (const Exception&) {
        }
        // The exception is swallowed above because both outcomes are allowed here; the state on
        // the disk is judged afterwards.
        return device.writeCalls();
    };
    const uint32_t writes = take(Fault::TearAt, 0);
    ASSERT_GT(writes, 1u);
    std::set<uint32_t> whole;
    {
        TestDiskStorage storage(image->path());
        ASSERT_TRUE(storage.open(image->path().c_str(), true, Storage::Correct));
        // Pages handed out after an undisturbed removal. This is the measure for all faulted runs,
        // and the target must not be among them.
        whole = drain(storage, "no fault");
        EXPECT_FALSE(whole.count(target));
    }
    for (Fault fault : {Fault::FailFrom, Fault::TearAt}) {
        // FailFrom also runs with k equal to the number of writes, where all of them succeed;
        // tearing has no write 0 and starts at 1.
        for (uint32_t k = fault == Fault::FailFrom ? 0 : 1; k <= writes; ++k) {
            const std::string where = (fault == Fault::FailFrom ? "writes fail from " : "write torn at ") + std::to_string(k);
            // Undoes both the last removal and the pages drained after it; without this the target
            // would no longer be free when take() checks for it.
            image->patch(0, pristine);
            take(fault, k);
            TestDiskStorage storage(image->path());
            ASSERT_TRUE(storage.open(image->path().c_str(), true, Storage::Correct)) << where;
            std::set<uint32_t> handed = drain(storage, where);
            // The target may be free or removed, depending on whether the transaction took effect.
            // All other pages must be handed out exactly as in the undisturbed run, neither lost
            // nor added.
            handed.erase(target);
            EXPECT_EQ(handed, whole) << where;
        }
    }
}

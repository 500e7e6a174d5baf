#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/FaultDevice.h"
#include "support/KilledWriter.h"
#include "support/RecordingRun.h"
#include "support/RecordingWriter.h"
#include "support/StorageFile.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/storage/FileStorage.h"
#include "vazava/pager/Page.h"

namespace {

constexpr uint32_t PageSize = 65536;
constexpr uint32_t DiskPages = 13;
constexpr uint32_t Seconds = 12;

enum class Fault { None, FailFrom, TearAt };

// A recording run on a recorder disk image or into a storage file, cut by a device fault at one write,
// then reopened as after a restart: the disk writable (corrected and recovered), the file read-only.
class WritingCrashTest : public ::testing::Test {
protected:
    // Runs the step for a device failing from every write k and for one tearing every write k after the
    // first; stops at the first fatal failure.
    void cutAtEveryWrite(uint32_t writes, const std::function<void(Fault, uint32_t, const std::string&)>& step) {
        cutAtWrites(everyWrite(writes), step);
    }

    void cutAtWrites(const std::vector<uint32_t>& cuts,
                     const std::function<void(Fault, uint32_t, const std::string&)>& step) {
        for (uint32_t k : cuts) {
            for (Fault fault : {Fault::FailFrom, Fault::TearAt}) {
                if (fault == Fault::TearAt && k == 0) {
                    continue;
                }
                step(fault, k, (fault == Fault::FailFrom ? "writes fail from " : "write torn at ") + std::to_string(k));
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }

    static std::vector<uint32_t> everyWrite(uint32_t writes) {
        std::vector<uint32_t> cuts(writes);
        std::iota(cuts.begin(), cuts.end(), 0u);
        return cuts;
    }

    // The writes of 0 to writes - 1 that a costly test cuts at: every one when DVR_EVERY_CUT is set (the
    // slow run), else the first, the last and a sample chosen by a fixed seed, the same in every run.
    static std::vector<uint32_t> sampledWrites(uint32_t writes, uint32_t sample) {
        if (std::getenv("DVR_EVERY_CUT") || writes <= sample) {
            return everyWrite(writes);
        }
        std::vector<uint32_t> cuts = everyWrite(writes);
        std::mt19937 random(20261227);
        std::shuffle(cuts.begin() + 1, cuts.end() - 1, random);
        cuts.resize(sample - 1);
        cuts.push_back(writes - 1);
        std::sort(cuts.begin(), cuts.end());
        return cuts;
    }

    void format(Storage& storage, const std::string& path) {
        storage.open(path.c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        parameter.recorderType = RecorderType::Backup;
        storage.format(parameter);
    }

    // Runs the recording with the fault armed at write k; the count of write calls it made.
    uint32_t recordOnDisk(RecordingRun& run, Fault fault, uint32_t k) {
        image = std::make_unique<DiskImage>(DiskPages, PageSize);
        auto storage = std::make_unique<TestDiskStorage>(image->path());
        format(*storage, image->path());
        FaultDevice device;
        arm(device, fault, k);
        run.record(*storage, true);
        const uint32_t writes = device.writeCalls();
        storage.reset(); // the machine stops: nothing more is written
        return writes;
    }

    uint32_t recordInFile(RecordingRun& run, Fault fault, uint32_t k, uint32_t pages = 64) {
        file = std::make_unique<StorageFile>();
        auto storage = std::make_unique<FileStorage>();
        storage->setStorageSize(4096 + uint64_t{pages} * PageSize, PageSize);
        format(*storage, file->path());
        FaultDevice device;
        arm(device, fault, k);
        run.record(*storage, false);
        const uint32_t writes = device.writeCalls();
        storage.reset();
        return writes;
    }

    static void arm(FaultDevice& device, Fault fault, uint32_t k) {
        if (fault == Fault::FailFrom) {
            device.failWritesAfter(k);
        } else if (fault == Fault::TearAt) {
            device.tearWriteAtSector(k);
        }
    }

    // What a reopened storage must hold: every frame it indexes byte-exact and in order; the frames
    // recorded before the stop midway, unless the disk overwrote them oldest-first.
    static void expectPlayable(Storage& storage, const RecordingRun& run, const std::string& where) {
        const std::vector<TimelineElement> timeline = storedTimeline(storage);
        uint64_t previous = 0;
        std::set<uint64_t> indexed;
        for (const TimelineElement& entry : timeline) {
            ASSERT_GT(entry.mediaId(), previous) << where;
            previous = entry.mediaId();
            indexed.insert(entry.mediaId());
            const auto fed = run.fed().find(entry.mediaId());
            if (entry.mediaType() > 1) {
                continue;
            }
            ASSERT_NE(fed, run.fed().end()) << where << ": media ID " << entry.mediaId() << " was never fed";
            ASSERT_TRUE(RecordingWriter::readPayload(storage, entry.mediaPosition(),
                                                     static_cast<uint32_t>(fed->second.bytes.size())) ==
                        fed->second.bytes)
                << where << ": media ID " << entry.mediaId() << " at (" << entry.mediaPosition().number() << ", "
                << entry.mediaPosition().offset() << ")";
        }
        // Overwriting takes the oldest first: what is left of the recording before the stop is its end.
        bool kept = false;
        for (const auto& [id, fed] : run.fed()) {
            if (id > run.lastBeforeStop() || fed.preEvent) {
                continue;
            }
            if (kept) {
                EXPECT_TRUE(indexed.count(id)) << where << ": frame " << id << " from before the stop is lost";
            }
            kept = kept || indexed.count(id);
        }
    }

    static uint64_t lastStoredID(Storage& storage) {
        uint64_t last = 0;
        for (const PageType* type : {&PageType::Timeline, &PageType::Media, &PageType::TextIn, &PageType::Data}) {
            last = std::max(last, lastKey(storage, *type));
        }
        return last;
    }

    static uint64_t lastKey(Storage& storage, const PageType& type) {
        TrackListItem item;
        if (!storage.superBlock()->findTrack(type, item)) {
            return 0;
        }
        Page page(storage.superBlock(), storage.pageCache());
        page.readHeader(item.lastPage());
        return page.lastItemID();
    }

    // An open that throws fails the check with the exception's text.
    static bool opens(Storage& storage, const std::string& path, bool write, const std::string& where) {
        try {
            return write ? storage.open(path.c_str(), true) : storage.open(path.c_str());
        } catch (const Exception& e) {
            FormatableBuffer<512> text;
            e.toString(text);
            ADD_FAILURE() << where << ": " << text.getString();
            return false;
        }
    }

    void checkDisk(const RecordingRun& run, const std::string& where) {
        TestDiskStorage storage(image->path());
        ASSERT_TRUE(opens(storage, image->path(), true, where)) << where;
        checkConsistent(storage);
        expectPlayable(storage, run, where);
        // Writing goes on above every stored media ID.
        EXPECT_GT(storage.nextMediaID(), lastStoredID(storage)) << where;
    }

    void checkFile(const RecordingRun& run, const std::string& where) {
        const std::vector<uint8_t> before = file->bytes(0, static_cast<uint32_t>(file->size()));
        {
            FileStorage storage;
            ASSERT_TRUE(opens(storage, file->path(), false, where)) << where;
            expectPlayable(storage, run, where);
        }
        EXPECT_EQ(file->bytes(0, static_cast<uint32_t>(file->size())), before) << where << ": the file was written";
    }

    // A first run, then rounds that overwrite the disk again and again, with the fault armed at write k.
    uint32_t recordRoundsOnDisk(uint32_t rounds, Fault fault, uint32_t k) {
        image = std::make_unique<DiskImage>(DiskPages, PageSize);
        auto storage = std::make_unique<TestDiskStorage>(image->path());
        format(*storage, image->path());
        FaultDevice device;
        arm(device, fault, k);
        RecordingRun first(4);
        first.record(*storage, true);
        for (uint32_t round = 0; round < rounds; ++round) {
            RecordingRun more(8);
            more.record(*storage, true);
        }
        const uint32_t writes = device.writeCalls();
        storage.reset();
        return writes;
    }

    // The disk after several runs opens consistent, and every frame it indexes lies in a page of media.
    void checkRoundsDisk(const std::string& where) {
        TestDiskStorage storage(image->path());
        ASSERT_TRUE(opens(storage, image->path(), true, where));
        checkConsistent(storage);
        for (const TimelineElement& entry : storedTimeline(storage)) {
            if (entry.mediaType() <= 1) {
                Page page(storage.superBlock(), storage.pageCache());
                page.readHeader(entry.mediaPosition().number());
                EXPECT_TRUE(page.type() == PageType::Media || page.type() == PageType::PreEvent)
                    << where << ": media ID " << entry.mediaId() << " in page " << entry.mediaPosition().number();
            }
        }
        EXPECT_GT(storage.nextMediaID(), lastStoredID(storage)) << where;
    }

    std::unique_ptr<DiskImage> image;
    std::unique_ptr<StorageFile> file;
};

} // namespace

// A recording cut at a sample of its writes; at every write in the slow run.
TEST_F(WritingCrashTest, DiskCutAtEveryWriteOpensConsistentAndPlays) {
    DebugCapture quiet;
    RecordingRun whole(Seconds);
    const uint32_t writes = recordOnDisk(whole, Fault::None, 0);
    checkDisk(whole, "no fault");
    {
        TestDiskStorage storage(image->path());
        ASSERT_TRUE(storage.open(image->path().c_str(), true));
        const std::vector<TimelineElement> timeline = storedTimeline(storage);
        ASSERT_FALSE(timeline.empty());
        EXPECT_GT(timeline.front().mediaId(), 1u) << "the run overwrites its oldest recording";
    }
    ASSERT_GT(writes, 20u);
    cutAtWrites(sampledWrites(writes, 12), [&](Fault fault, uint32_t k, const std::string& label) {
        RecordingRun run(Seconds);
        recordOnDisk(run, fault, k);
        checkDisk(run, label);
    });
}

// Frames waiting behind a pre-event window while an overwrite takes their pages, and the cut after it; at
// every write in the slow run.
TEST_F(WritingCrashTest, DiskOverwrittenRoundAfterRoundCutAtEveryWriteOpensConsistent) {
    DebugCapture quiet;
    constexpr uint32_t Rounds = 4;
    const uint32_t writes = recordRoundsOnDisk(Rounds, Fault::None, 0);
    checkRoundsDisk("no fault");
    cutAtWrites(sampledWrites(writes, 16), [&](Fault fault, uint32_t k, const std::string& label) {
        recordRoundsOnDisk(Rounds, fault, k);
        checkRoundsDisk(label);
    });
}

TEST_F(WritingCrashTest, FileCutAtEveryWriteOpensReadOnlyAndPlays) {
    DebugCapture quiet;
    RecordingRun whole(Seconds);
    const uint32_t writes = recordInFile(whole, Fault::None, 0);
    checkFile(whole, "no fault");
    ASSERT_GT(writes, 20u);
    cutAtEveryWrite(writes, [&](Fault fault, uint32_t k, const std::string& label) {
        RecordingRun run(Seconds);
        recordInFile(run, fault, k);
        checkFile(run, label);
    });
}

// A correction cut at a sample of its writes; at every write in the slow run.
TEST_F(WritingCrashTest, CorrectingOpenCutShortIsFinishedByTheNext) {
    DebugCapture quiet;
    RecordingRun whole(Seconds);
    const uint32_t writes = recordOnDisk(whole, Fault::None, 0);
    for (uint32_t cut : {writes / 3, writes / 2, 2 * writes / 3}) {
        RecordingRun run(Seconds);
        recordOnDisk(run, Fault::FailFrom, cut);
        const std::vector<uint8_t> crashed = image->bytes(0, static_cast<uint32_t>(image->areaOffset() + image->areaBytes()));
        uint32_t correcting = 0;
        {
            FaultDevice device;
            TestDiskStorage storage(image->path());
            storage.open(image->path().c_str(), true);
            correcting = device.writeCalls();
        }
        ASSERT_GT(correcting, 0u);
        for (uint32_t k : sampledWrites(correcting, 12)) {
            image->patch(0, crashed);
            {
                FaultDevice device;
                device.failWritesAfter(k);
                TestDiskStorage storage(image->path());
                try {
                    storage.open(image->path().c_str(), true);
                } catch (const Exception&) {
                    // The device failed under the correction: the next open goes on with it.
                }
            }
            checkDisk(run, "cut at " + std::to_string(cut) + ", correction cut at " + std::to_string(k));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_F(WritingCrashTest, KilledWritingChildLeavesADiskThatOpensAndPlays) {
    image = std::make_unique<DiskImage>(DiskPages, PageSize);
    {
        TestDiskStorage storage(image->path());
        format(storage, image->path());
    }
    const std::string ended = killWriterAfterReady(
        [&](const std::function<void()>& ready) {
            TestDiskStorage storage(image->path());
            if (!storage.open(image->path().c_str(), true)) {
                return;
            }
            RecordingRun first(4);
            first.record(storage, true);
            ready();
            // Round and round until the parent stops it.
            for (;;) {
                RecordingRun more(8);
                more.record(storage, true);
            }
        },
        30000);
    ASSERT_EQ(ended, "");

    DebugCapture quiet;
    checkRoundsDisk("killed");
}

TEST_F(WritingCrashTest, FullFileOpensCheckedAndPlays) {
    DebugCapture quiet;
    RecordingRun run(Seconds);
    recordInFile(run, Fault::None, 0, 6); // full before the run ends
    checkFile(run, "full");
    FileStorage storage;
    ASSERT_TRUE(storage.open(file->path().c_str()));
    EXPECT_FALSE(storedTimeline(storage).empty());
}


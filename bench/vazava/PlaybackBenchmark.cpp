// Unpaced forward play of a recorded storage file through the player (a listener that takes every batch
// and reads each payload) beside a plain sequential read of the same file in 8 MiB reads with the same
// flags (unbuffered where the file system allows it, else buffered with sequential read-ahead from a
// dropped cache), and the latency of jumps to random times beside bare reads of the two pages a jump
// touches from a cold cache (the file's pages dropped before each), in an hour of recording. The medians'
// ratios are printed, with the bytes each side reads. The files are written once per run; the folder
// comes from VAZAVA_BENCH_DIR (default /tmp).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/support/MedianRates.h"
#include "platform/sys/DebugSink.h"
#include "support/RecordingWriter.h"
#include "support/TestStorage.h"
#include "vazava/RecordingTable.h"
#include "CountingDevice.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/pager/SuperBlock.h"
#include "vazava/playback/Player.h"
#include "vazava/playback/ResultSet.h"

namespace {

constexpr uint32_t PageSize = 524288;

std::string folder() {
    const char* dir = std::getenv("VAZAVA_BENCH_DIR");
    return dir && *dir ? dir : "/tmp";
}

// What one recorded file holds: seconds of one channel at 30 frames a second, a key frame and its
// predicted frames of random lengths in each second.
struct Recording {
    const char* name;
    uint32_t pages;
    uint32_t seconds;
    uint32_t keyLength;
    uint32_t predictedMin;
    uint32_t predictedMax;
};

// Large frames for the byte rate of forward play.
constexpr Recording Forward{"vazava-playback-bench.vzv", 160, 100000, 150000, 12000, 48000};
// An hour of recording at a modest rate for the jumps: a timeline page then spans minutes.
constexpr Recording Hour{"vazava-jump-bench.vzv", 400, 3600, 16000, 600, 1400};

std::string record(const Recording& recording) {
    const std::string file = folder() + "/" + recording.name;
    ::unlink(file.c_str());
    ::close(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    TestStorage storage;
    storage.setStorageSize(4096 + uint64_t{recording.pages + 8} * PageSize, PageSize);
    storage.open(file.c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    parameter.recorderType = RecorderType::Backup;
    storage.format(parameter);
    std::mt19937 random(5);
    std::uniform_int_distribution<uint32_t> predicted(recording.predictedMin, recording.predictedMax);
    const DateTime start(2024, 5, 1, 8, 0, 0, 0);
    for (uint32_t s = 0; storage.freePageCount() > 24 && s < recording.seconds; ++s) {
        // One writer a second: the writer keeps what it wrote.
        RecordingWriter writer(storage);
        Frame frame;
        frame.time = start.addSeconds(s);
        frame.stream = s;
        for (uint16_t i = 0; i < 30; ++i) {
            frame.sequence = i;
            frame.length = i == 0 ? recording.keyLength : predicted(random);
            writer.write(frame);
        }
    }
    storage.close(true);
    return file;
}

const std::string& recordedFile() {
    static const std::string path = record(Forward);
    return path;
}

const std::string& hourFile() {
    static const std::string path = record(Hour);
    return path;
}

class TakingListener : public IPlayerListener {
public:
    void onRequest(PlaybackMessage&) override {}
    bool onElements(const PlaybackMessage&, ElementBatch& batch) override {
        for (const TimelineElement& element : *batch.elements) {
            MediaElement media;
            const uint8_t* pieces[2];
            uint32_t lengths[2];
            if (batch.resultSet->readMedia(element, media, pieces, lengths)) {
                bytes += lengths[0] + lengths[1];
                checksum += pieces[0][0];
            }
        }
        return true;
    }
    void onPaused(const PlaybackMessage&, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++pauses;
        changed.notify_all();
    }
    void waitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return pauses >= count; });
    }

    uint64_t bytes = 0;
    uint64_t checksum = 0;
    int pauses = 0;
    std::mutex mutex;
    std::condition_variable changed;
};

uint64_t fileSize(const std::string& path) {
    struct stat attributes {};
    ::stat(path.c_str(), &attributes);
    return static_cast<uint64_t>(attributes.st_size);
}

// The bytes per run or per jump each side read, for the report.
std::map<std::string, double> bytesPerRun;

bool unbuffered(const std::string& path) {
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    AIOContext::instance()->bind(probe);
    const bool direct = AIOContext::instance()->isUnbuffered(probe);
    AIOContext::instance()->closeHandle(probe);
    return direct;
}

// Drops the file's pages from the system's cache.
void dropCache(int fd) {
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

void playerForward(benchmark::State& state) {
    const std::string& path = recordedFile();
    CountingDevice device;
    AIOContext::instance()->setDevice(&device);
    uint64_t read = 0;
    for (auto _ : state) {
        TestStorage storage;
        storage.open(path.c_str(), false);
        TakingListener listener;
        Player player("BenchPlayer");
        player.start(&listener, false, false);
        player.enterPlayback(&storage);
        PlaybackMessage begin;
        begin.kind = PlaybackMessage::JumpToBegin;
        begin.mask = BitMask32(1);
        player.request(begin);
        listener.waitFor(1);
        PlaybackMessage play = begin;
        play.kind = PlaybackMessage::Play;
        play.direction = PlaybackMessage::Forward;
        play.speed = 1;
        player.request(play);
        listener.waitFor(2);
        player.stop();
        storage.close(false);
        read += fileSize(path);
        benchmark::DoNotOptimize(listener.checksum);
    }
    AIOContext::instance()->setDevice(nullptr);
    bytesPerRun["playerForward"] = double(device.readBytes) / double(std::max<int64_t>(1, state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(read));
}

void sequentialRead(benchmark::State& state) {
    constexpr size_t Chunk = 8 << 20;
    const std::string& path = recordedFile();
    const bool direct = unbuffered(path);
    void* block = nullptr;
    if (::posix_memalign(&block, 4096, Chunk) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    uint64_t read = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0));
        if (!direct) {
            state.PauseTiming();
            dropCache(fd);
            state.ResumeTiming();
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
        off_t offset = 0;
        ssize_t n = 0;
        while ((n = ::pread(fd, block, Chunk, offset)) > 0) {
            offset += n;
            read += static_cast<uint64_t>(n);
        }
        ::close(fd);
    }
    std::free(block);
    bytesPerRun["sequentialRead"] = double(read) / double(std::max<int64_t>(1, state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(read));
}

// Random seconds of the hour, each with the timeline page and media page that a jump there touches.
struct JumpTarget {
    int64_t second;
    uint64_t timelineOffset;
    uint64_t mediaOffset;
};

const std::vector<JumpTarget>& jumpTargets() {
    static const std::vector<JumpTarget> targets = [] {
        TestStorage storage;
        storage.open(hourFile().c_str(), false);
        Interval recorded{DateTime(), DateTime()};
        storage.recordingInterval(recorded);
        const int64_t seconds = recorded.getEnd().secondsBetween(recorded.getBegin());
        const uint32_t section = storage.recordingTable().lastSectionID();
        ResultSet set;
        set.initToBegin(&storage, false);
        std::mt19937 random(9);
        std::uniform_int_distribution<int64_t> second(0, seconds > 1 ? seconds - 1 : 0);
        std::vector<JumpTarget> list;
        while (list.size() < 4096) {
            const int64_t s = second(random);
            const DateTime at = recorded.getBegin().addSeconds(s);
            ElementList elements;
            PagePosition position;
            if (set.jumpTo(section, BitMask32(~0u), Interval(at, at.addSeconds(1)), elements, position)) {
                const SuperBlock& block = *storage.superBlock();
                list.push_back({s, block.pageOffset(position.number()),
                                block.pageOffset(elements.back().mediaPosition().number())});
            }
        }
        set.close();
        storage.close(false);
        return list;
    }();
    return targets;
}

// The time from a jump-to-time request to its delivered batch, at random seconds of the recording.
void jumpLatency(benchmark::State& state) {
    const std::vector<JumpTarget>& targets = jumpTargets();
    TestStorage storage;
    storage.open(hourFile().c_str(), false);
    Interval recorded{DateTime(), DateTime()};
    storage.recordingInterval(recorded);
    const uint32_t section = storage.recordingTable().lastSectionID();
    TakingListener listener;
    Player player("BenchPlayer");
    player.start(&listener, false, false);
    player.enterPlayback(&storage);
    CountingDevice device;
    AIOContext::instance()->setDevice(&device);
    size_t next = 0;
    int pauses = 0;
    for (auto _ : state) {
        const DateTime at = recorded.getBegin().addSeconds(targets[next++ % targets.size()].second);
        player.jumpToTime(section, Interval(at, at.addSeconds(1)), true);
        listener.waitFor(++pauses);
    }
    AIOContext::instance()->setDevice(nullptr);
    bytesPerRun["jumpLatency"] = double(device.readBytes) / double(std::max<int64_t>(1, state.iterations()));
    player.stop();
    storage.close(false);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Bare reads of the timeline page and the media page of the same jumps, from a cold cache.
void twoPageReads(benchmark::State& state) {
    const std::vector<JumpTarget>& targets = jumpTargets();
    const std::string& path = hourFile();
    const bool direct = unbuffered(path);
    void* block = nullptr;
    if (::posix_memalign(&block, 4096, PageSize) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0));
    size_t next = 0;
    uint64_t read = 0;
    for (auto _ : state) {
        const JumpTarget& target = targets[next++ % targets.size()];
        if (!direct) {
            state.PauseTiming();
            dropCache(fd);
            state.ResumeTiming();
        }
        for (const uint64_t offset : {target.timelineOffset, target.mediaOffset}) {
            const ssize_t n = ::pread(fd, block, PageSize, static_cast<off_t>(offset));
            if (n > 0) read += static_cast<uint64_t>(n);
        }
    }
    bytesPerRun["twoPageReads"] = double(read) / double(std::max<int64_t>(1, state.iterations()));
    ::close(fd);
    std::free(block);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

// Repeated, with the repetitions of each pair interleaved, so that a busy machine weighs on both alike.
BENCHMARK(playerForward)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(sequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(jumpLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(twoPageReads)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

int main(int argc, char** argv) {
    // The storage's diagnostic lines would drown the report.
    platform::sys::setDebugCapture([](const char*) {});
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double player = reporter.rates["playerForward"];
    const double plain = reporter.rates["sequentialRead"];
    std::printf("folder %s (%s)\n", folder().c_str(), unbuffered(recordedFile()) ? "unbuffered" : "buffered");
    if (player > 0 && plain > 0) {
        std::printf("medians: player forward %.1f MB/s, sequential read %.1f MB/s, ratio %.3f (target >= 0.8); "
                    "bytes read per run: player %.0f, sequential read %.0f\n",
                    player / 1e6, plain / 1e6, player / plain, bytesPerRun["playerForward"],
                    bytesPerRun["sequentialRead"]);
    }
    const double jumps = reporter.rates["jumpLatency"];
    const double reads = reporter.rates["twoPageReads"];
    if (jumps > 0 && reads > 0) {
        std::printf("medians: jump %.0f us, two cold page reads %.0f us, ratio %.3f (target >= 0.5); bytes read "
                    "per jump: player %.0f, page reads %.0f\n",
                    1e6 / jumps, 1e6 / reads, jumps / reads, bytesPerRun["jumpLatency"], bytesPerRun["twoPageReads"]);
    }
    benchmark::Shutdown();
    return 0;
}

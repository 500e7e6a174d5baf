// Unpaced forward play of a recorded storage file through the player (a listener that takes every batch
// and reads each payload) beside a plain sequential pread loop over the same file with the same flags
// (unbuffered where the file system allows it), and the latency of jumps to random times beside bare
// reads of the two pages a jump touches. The file is written once; the folder comes from
// VAZAVA_BENCH_DIR (default /tmp).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sys/DebugSink.h"
#include "support/RecordingWriter.h"
#include "support/TestStorage.h"
#include "vazava/RecordingTable.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/playback/Player.h"

namespace {

constexpr uint32_t PageSize = 524288;
constexpr uint32_t Pages = 160;

std::string folder() {
    const char* dir = std::getenv("VAZAVA_BENCH_DIR");
    return dir && *dir ? dir : "/tmp";
}

const std::string& recordedFile() {
    static const std::string path = [] {
        const std::string file = folder() + "/vazava-playback-bench.vzv";
        ::unlink(file.c_str());
        ::close(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        TestStorage storage;
        storage.setStorageSize(4096 + uint64_t{Pages + 8} * PageSize, PageSize);
        storage.open(file.c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        parameter.recorderType = RecorderType::Backup;
        storage.format(parameter);
        RecordingWriter writer(storage);
        std::mt19937 random(5);
        std::uniform_int_distribution<uint32_t> pFrame(12000, 48000);
        const DateTime start(2024, 5, 1, 8, 0, 0, 0);
        for (uint32_t s = 0; storage.freePageCount() > 24 && s < 100000; ++s) {
            Frame frame;
            frame.time = start.addSeconds(s);
            frame.stream = s;
            for (uint16_t i = 0; i < 30; ++i) {
                frame.sequence = i;
                frame.length = i == 0 ? 150000 : pFrame(random);
                writer.write(frame);
            }
        }
        storage.close(true);
        return file;
    }();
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

void playerForward(benchmark::State& state) {
    const std::string& path = recordedFile();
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
    state.SetBytesProcessed(static_cast<int64_t>(read));
}

void preadLoop(benchmark::State& state) {
    const std::string& path = recordedFile();
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    AIOContext::instance()->bind(probe);
    const bool direct = AIOContext::instance()->isUnbuffered(probe);
    AIOContext::instance()->closeHandle(probe);
    void* block = nullptr;
    if (::posix_memalign(&block, 4096, PageSize) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    uint64_t read = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0));
        off_t offset = 0;
        ssize_t n = 0;
        while ((n = ::pread(fd, block, PageSize, offset)) > 0) {
            offset += n;
            read += static_cast<uint64_t>(n);
        }
        ::close(fd);
    }
    std::free(block);
    state.SetBytesProcessed(static_cast<int64_t>(read));
}


// The time from a jump-to-time request to its delivered batch, at random seconds of the recording.
void jumpLatency(benchmark::State& state) {
    const std::string& path = recordedFile();
    TestStorage storage;
    storage.open(path.c_str(), false);
    Interval recorded{DateTime(), DateTime()};
    storage.recordingInterval(recorded);
    const int64_t seconds = recorded.getEnd().secondsBetween(recorded.getBegin());
    const uint32_t section = storage.recordingTable().lastSectionID();
    TakingListener listener;
    Player player("BenchPlayer");
    player.start(&listener, false, false);
    player.enterPlayback(&storage);
    std::mt19937 random(9);
    std::uniform_int_distribution<int64_t> second(0, seconds > 1 ? seconds - 1 : 0);
    int pauses = 0;
    for (auto _ : state) {
        const DateTime at = recorded.getBegin().addSeconds(second(random));
        player.jumpToTime(section, Interval(at, at.addSeconds(1)), true);
        listener.waitFor(++pauses);
    }
    player.stop();
    storage.close(false);
}

// Bare reads of two pages at random places of the file, as a jump's timeline and media page.
void twoPageReads(benchmark::State& state) {
    const std::string& path = recordedFile();
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    AIOContext::instance()->bind(probe);
    const bool direct = AIOContext::instance()->isUnbuffered(probe);
    AIOContext::instance()->closeHandle(probe);
    void* block = nullptr;
    if (::posix_memalign(&block, 4096, PageSize) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0));
    const uint64_t pages = (fileSize(path) - 4096) / PageSize;
    std::mt19937 random(9);
    std::uniform_int_distribution<uint64_t> page(0, pages ? pages - 1 : 0);
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            benchmark::DoNotOptimize(::pread(fd, block, PageSize, static_cast<off_t>(4096 + page(random) * PageSize)));
        }
    }
    ::close(fd);
    std::free(block);
}

} // namespace

BENCHMARK(playerForward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(preadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(jumpLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(twoPageReads)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // The storage's diagnostic lines would drown the report.
    platform::sys::setDebugCapture([](const char*) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

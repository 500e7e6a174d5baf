// Appends video and audio frames into 512 KiB pages of a storage file and, beside it, writes the same
// number of bytes with a plain pwrite loop of 512 KiB blocks to the same file system with the same
// flags (unbuffered where the file system allows it, else buffered with a data sync per write). A third
// run takes the same frames through the whole writing path of a backup (the recorder: media track,
// timeline and recording table). Prints the rates and their ratios. The folder comes from
// VAZAVA_BENCH_DIR (default /tmp).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "basekit/DebugOutput.h"
#include "bench/support/MedianRates.h"
#include "platform/sys/DebugSink.h"
#include "support/TestStorage.h"
#include "vazava/MediaElement.h"
#include "vazava/Recorder.h"
#include "vazava/aio/AIOContext.h"

namespace {

constexpr uint32_t PageSize = 524288;
constexpr uint32_t Pages = 256; // 128 MiB per run
constexpr uint32_t RecordingPages = 400;

std::string folder() {
    const char* dir = std::getenv("VAZAVA_BENCH_DIR");
    return dir && *dir ? dir : "/tmp";
}

// Frame lengths of a recording: a key frame every 30 frames, P frames in between, audio beside them.
std::vector<uint32_t> frameLengths() {
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> pFrame(12000, 48000), keyFrame(120000, 200000);
    std::vector<uint32_t> lengths;
    for (uint32_t i = 0; i < 4096; ++i) {
        lengths.push_back(i % 30 == 0 ? keyFrame(random) : pFrame(random));
        lengths.push_back(960); // audio
    }
    return lengths;
}

const std::vector<uint8_t>& payloadBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out(256 * 1024);
        std::mt19937 random(3);
        for (uint8_t& b : out) {
            b = static_cast<uint8_t>(random());
        }
        return out;
    }();
    return bytes;
}

bool unbufferedFolder() {
    const std::string path = folder() + "/vazava-probe";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    AIOContext::instance()->bind(fd);
    const bool direct = AIOContext::instance()->isUnbuffered(fd);
    AIOContext::instance()->closeHandle(fd);
    ::unlink(path.c_str());
    return direct;
}

void storageAppend(benchmark::State& state) {
    const std::string path = folder() + "/vazava-bench.vzv";
    const std::vector<uint32_t> lengths = frameLengths();
    const uint8_t* bytes = payloadBytes().data();
    uint64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const uint32_t block = AIOContext::instance()->blockSize(created);
        ::close(created);
        TestStorage storage(TestStorage::GrowingFile, block);
        storage.setStorageSize(4096 + uint64_t{Pages + 8} * PageSize, PageSize);
        storage.open(path.c_str(), true);
        StorageFormatParameter parameter;
        parameter.recorderType = RecorderType::Backup;
        storage.format(parameter);
        Track& media = storage.addTrack(PageType::Media, 64);
        state.ResumeTiming();

        uint64_t key = 1;
        for (size_t i = 0; media.currentPage() == nullptr || media.currentPage()->pageNumber() <= Pages; ++i) {
            const uint32_t length = lengths[i % lengths.size()];
            MediaElement frame;
            frame.setMediaType(length == 960 ? 1 : 0);
            frame.setMediaID(key++);
            frame.setChannelMask(BitMask32(1));
            frame.setClockRate(90000);
            frame.setTimeStamp(key * 3000);
            frame.setPayloadLength(length);
            frame.setPayload(bytes + (key * 4099) % (payloadBytes().size() - 200000));
            media.write(frame);
        }
        storage.close(true);
        state.PauseTiming();
        struct stat attributes {};
        ::stat(path.c_str(), &attributes);
        written += static_cast<uint64_t>(attributes.st_size);
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(written));
}

// The frames of one run, with sequences that start a group at every key frame.
std::vector<MediaElement> recordingFrames() {
    const std::vector<uint32_t> lengths = frameLengths();
    const uint8_t* bytes = payloadBytes().data();
    std::vector<MediaElement> frames;
    uint64_t ms = 0;
    uint16_t sequence = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const uint32_t length = lengths[i];
        const bool audio = length == 960;
        MediaElement frame;
        frame.setMediaType(audio ? 1 : 0);
        frame.setStreamID(1);
        frame.setChannelMask(BitMask32(1));
        frame.setSecondaryMask(BitMask32(1));
        frame.setDateTime(DateTime(2024, 5, 1, 10, 0, 0, 0).addSeconds(static_cast<int64_t>(ms / 1000)));
        if (!audio) {
            sequence = i % 60 == 0 ? 0 : static_cast<uint16_t>(sequence + 1);
            ms += 33;
        }
        frame.setSequence(audio ? static_cast<uint16_t>(i) : sequence);
        frame.setClockRate(90000);
        frame.setTimeStamp(ms * 90);
        frame.setPayloadLength(length);
        frame.setPayload(bytes + (i * 4099) % (payloadBytes().size() - 200000));
        frames.push_back(frame);
    }
    return frames;
}

// A new formatted backup storage file for one run.
std::unique_ptr<TestStorage> backupStorage(const std::string& path) {
    ::unlink(path.c_str());
    const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const uint32_t block = AIOContext::instance()->blockSize(created);
    ::close(created);
    auto storage = std::make_unique<TestStorage>(TestStorage::GrowingFile, block);
    storage->setStorageSize(4096 + uint64_t{RecordingPages} * PageSize, PageSize);
    storage->open(path.c_str(), true);
    StorageFormatParameter parameter;
    parameter.recorderType = RecorderType::Backup;
    storage->format(parameter);
    return storage;
}

// The same frames through the media track alone, or through the recorder.
void frames(benchmark::State& state, bool throughRecorder) {
    const std::string path = folder() + "/vazava-frames.vzv";
    std::vector<MediaElement> elements = recordingFrames();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TestStorage> storage = backupStorage(path);
        Recorder recorder;
        recorder.start(storage.get(), 0, true);
        state.ResumeTiming();
        uint64_t key = 1;
        for (MediaElement& frame : elements) {
            if (throughRecorder) {
                recorder.acceptMedia(frame, Recorder::Record, 0, true);
            } else {
                frame.setMediaID(key++);
                storage->mediaTrack().write(frame);
            }
        }
        recorder.stop();
        recorder.clearPending();
        const bool whole = !throughRecorder || storage->lastMediaID() == elements.size();
        storage->close(true);
        state.PauseTiming();
        if (!whole) {
            state.SkipWithError("frames were refused");
            break;
        }
        storage.reset();
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements.size()));
}

void trackAppend(benchmark::State& state) { frames(state, false); }
void recorderAccept(benchmark::State& state) { frames(state, true); }

void plainPwrite(benchmark::State& state) {
    const std::string path = folder() + "/vazava-plain.bin";
    const bool direct = unbufferedFolder();
    void* block = ::mmap(nullptr, PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memcpy(block, payloadBytes().data(), PageSize / 2);
    uint64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (direct ? O_DIRECT : 0), 0644);
        for (uint32_t page = 0; page <= Pages; ++page) {
            const uint64_t offset = page == 0 ? 0 : 4096 + uint64_t{page - 1} * PageSize;
            const uint32_t length = page == 0 ? 4096 : PageSize;
            if (::pwrite(fd, block, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
                state.SkipWithError("pwrite failed");
                break;
            }
            if (!direct) {
                ::fdatasync(fd);
            }
        }
        ::close(fd);
        written += 4096 + uint64_t{Pages} * PageSize;
    }
    ::unlink(path.c_str());
    ::munmap(block, PageSize);
    state.SetBytesProcessed(static_cast<int64_t>(written));
}

// Repeated, with the repetitions of both interleaved, so that a busy machine weighs on both alike.
BENCHMARK(storageAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(plainPwrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(trackAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(recorderAccept)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
} // namespace

int main(int argc, char** argv) {
    // The storage's diagnostic lines would drown the report.
    platform::sys::setDebugCapture([](const char*) {});
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double storage = reporter.rates["storageAppend"];
    const double plain = reporter.rates["plainPwrite"];
    std::printf("folder %s (%s)\n", folder().c_str(), unbufferedFolder() ? "unbuffered" : "buffered + fdatasync");
    if (storage > 0 && plain > 0) {
        std::printf("medians: storage append %.1f MB/s, plain pwrite %.1f MB/s, ratio %.3f (target >= 0.8)\n", storage / 1e6,
                    plain / 1e6, storage / plain);
    }
    const double track = reporter.rates["trackAppend"];
    const double recorder = reporter.rates["recorderAccept"];
    if (track > 0 && recorder > 0) {
        std::printf("medians: recorder %.0f frames/s, track append %.0f frames/s, ratio %.3f (target >= 0.9)\n",
                    recorder, track, recorder / track);
    }
    if (recorder > 0 && plain > 0 && track > 0 && storage > 0) {
        // The track append's byte rate, scaled by the recorder's share of its frame rate.
        std::printf("recorder to plain pwrite: ratio %.3f (target >= 0.8)\n", storage * (recorder / track) / plain);
    }
    benchmark::Shutdown();
    return 0;
}

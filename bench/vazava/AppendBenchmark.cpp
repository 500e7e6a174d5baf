// Appends video and audio frames into 512 KiB pages of a storage file and, beside it, writes the same
// number of bytes (those the storage hands to the system, counted) in large sequential writes of 8 MiB to
// the same file system with the same flags (unbuffered where the file system allows it) and as many data
// syncs as the storage made, spread evenly: the fastest plain way to move the same bytes as durably. A third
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
#include "CountingDevice.h"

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

// What one storage append run hands to the system, learnt from a run ahead of the measured ones.
struct AppendWork {
    uint64_t bytes = 0;
    uint64_t syncs = 0;
};
AppendWork appendWork;

bool unbufferedFolder() {
    const std::string path = folder() + "/vazava-probe";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    AIOContext::instance()->bind(fd);
    const bool direct = AIOContext::instance()->isUnbuffered(fd);
    AIOContext::instance()->closeHandle(fd);
    ::unlink(path.c_str());
    return direct;
}

// A new storage file with a media track, for one append run.
struct AppendTarget {
    std::unique_ptr<TestStorage> storage;
    Track* media = nullptr;
};

AppendTarget appendStorage(const std::string& path) {
    ::unlink(path.c_str());
    const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const uint32_t block = AIOContext::instance()->blockSize(created);
    ::close(created);
    auto storage = std::make_unique<TestStorage>(TestStorage::GrowingFile, block);
    storage->setStorageSize(4096 + uint64_t{Pages + 8} * PageSize, PageSize);
    storage->open(path.c_str(), true);
    StorageFormatParameter parameter;
    parameter.recorderType = RecorderType::Backup;
    storage->format(parameter);
    Track& media = storage->addTrack(PageType::Media, 64);
    return AppendTarget{std::move(storage), &media};
}

// Frames into the media track until it has filled its pages, and the storage closed.
void appendFrames(AppendTarget& target, const std::vector<uint32_t>& lengths) {
    const uint8_t* bytes = payloadBytes().data();
    Track& media = *target.media;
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
    target.storage->close(true);
}

// What one append run hands to the system, from a run ahead of the measured ones.
void learnAppendWork() {
    const std::string path = folder() + "/vazava-bench.vzv";
    CountingDevice device;
    AppendTarget target = appendStorage(path);
    AIOContext::instance()->setDevice(&device);
    appendFrames(target, frameLengths());
    AIOContext::instance()->setDevice(nullptr);
    target.storage.reset();
    ::unlink(path.c_str());
    appendWork = AppendWork{device.writtenBytes.load(), device.syncs.load()};
}

void storageAppend(benchmark::State& state) {
    const std::string path = folder() + "/vazava-bench.vzv";
    const std::vector<uint32_t> lengths = frameLengths();
    CountingDevice device;
    uint64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppendTarget target = appendStorage(path);
        AIOContext::instance()->setDevice(&device);
        state.ResumeTiming();
        appendFrames(target, lengths);
        state.PauseTiming();
        AIOContext::instance()->setDevice(nullptr);
        target.storage.reset();
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
    written = device.writtenBytes;
    const uint64_t runs = std::max<uint64_t>(1, static_cast<uint64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(written));
    state.counters["MB_per_run"] = static_cast<double>(written / runs) / 1e6;
    state.counters["syncs_per_run"] = static_cast<double>(device.syncs / runs);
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

void plainSequential(benchmark::State& state) {
    constexpr uint64_t Chunk = 8 << 20;
    const std::string path = folder() + "/vazava-plain.bin";
    const bool direct = unbufferedFolder();
    void* block = ::mmap(nullptr, Chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memcpy(block, payloadBytes().data(), payloadBytes().size());
    // Whole blocks, as the storage's own writes are.
    const uint64_t bytes = (appendWork.bytes + 4095) / 4096 * 4096;
    const uint64_t syncEvery = appendWork.syncs > 0 ? std::max<uint64_t>(1, bytes / appendWork.syncs) : 0;
    uint64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (direct ? O_DIRECT : 0), 0644);
        uint64_t nextSync = syncEvery;
        for (uint64_t offset = 0; offset < bytes;) {
            const uint64_t length = std::min(Chunk, bytes - offset);
            if (::pwrite(fd, block, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
                state.SkipWithError("pwrite failed");
                break;
            }
            offset += length;
            for (; syncEvery > 0 && nextSync <= offset; nextSync += syncEvery) ::fdatasync(fd);
        }
        ::close(fd);
        written += bytes;
    }
    ::unlink(path.c_str());
    ::munmap(block, Chunk);
    state.SetBytesProcessed(static_cast<int64_t>(written));
    state.counters["MB_per_run"] = static_cast<double>(bytes) / 1e6;
    state.counters["syncs_per_run"] = static_cast<double>(appendWork.syncs);
}

// Repeated, with the repetitions of both interleaved, so that a busy machine weighs on both alike.
BENCHMARK(storageAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(plainSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(trackAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(recorderAccept)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
} // namespace

int main(int argc, char** argv) {
    // The storage's diagnostic lines would drown the report.
    platform::sys::setDebugCapture([](const char*) {});
    benchsupport::initializeInterleaved(argc, argv);
    learnAppendWork();
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double storage = reporter.rates["storageAppend"];
    const double plain = reporter.rates["plainSequential"];
    std::printf("folder %s (%s)\n", folder().c_str(), unbufferedFolder() ? "unbuffered" : "buffered + fdatasync");
    std::printf("bytes per run: storage append %llu with %llu syncs, plain sequential the same in 8 MiB writes\n",
                static_cast<unsigned long long>(appendWork.bytes), static_cast<unsigned long long>(appendWork.syncs));
    if (storage > 0 && plain > 0) {
        std::printf("medians: storage append %.1f MB/s, plain sequential %.1f MB/s, ratio %.3f (target >= 0.8)\n",
                    storage / 1e6, plain / 1e6, storage / plain);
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

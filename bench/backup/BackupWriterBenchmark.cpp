// Two minutes of 1080p H.264 at 30 pictures a second, backed up from memory through the AVI and the MP4
// backup agent, beside ffmpeg remuxing the same pictures from a cached Matroska file with "-c copy" into
// the same container. All four write into one folder and are timed until their data is on the device
// (the agents flush and sync when they finish; ffmpeg's file is synced after it ends).
// Prints the medians and each agent's throughput ratio to ffmpeg's. The folder comes from
// BACKUP_BENCH_DIR (default: a folder beside this program, where the clip is made once with ffmpeg).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LoggingClient.h"
#include "backup/AVIBackupAgent.h"
#include "backup/IBackupListener.h"
#include "backup/MP4BackupAgent.h"
#include "bench/support/MedianRates.h"
#include "codec/MediaFrame.h"
#include "codec/NalUnits.h"
#include "platform/sys/DebugSink.h"

extern char** environ;

namespace {
constexpr int kSeconds = 120;
constexpr int kRate = 30;
// Divides evenly by the rate: 90000 / 30 gives 3000 ticks from one picture to the next, so no
// rounding error builds up over the clip.
constexpr uint32_t kTimeScale = 90000;

// The path is worked out once, on the first call. Without the variable, a program at /opt/b/prog
// gets /opt/b/backup_bench_files. The mkdir is repeated on each call and simply fails when the
// folder is there; it makes the last path component only, so the parent must exist.
std::string folder() {
    static const std::string path = [] {
        if (const char* given = std::getenv("BACKUP_BENCH_DIR")) {
            return std::string(given);
        }
        char self[4096] = {};
        // readlink writes no terminating zero, so the string is built from the returned length.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string program(self, length > 0 ? static_cast<size_t>(length) : 0);
        return program.substr(0, program.rfind('/')) + "/backup_bench_files";
    }();
    ::mkdir(path.c_str(), 0755);
    return path;
}

// Finds the program on the PATH, starts it and waits for its end. True means a normal exit with
// status 0; a program that cannot be started, ends with another status or dies from a signal gives
// false.
bool run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // posix_spawnp needs a null pointer at the end of the list. The other entries point into the
    // caller's strings, which outlive the call.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt waitpid with a negative result, so the wait is repeated until the
    // child's status has been collected.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The clip as an H.264 stream (with access unit delimiters) and as Matroska, made once.
const std::string& clip() {
    static const std::string stream = [] {
        const std::string h264 = folder() + "/clip.h264";
        const std::string mkv = folder() + "/clip.mkv";
        // Presence is all that is checked: after a change to kSeconds, kRate or the encoder
        // options, delete one of the two files to have both made again.
        if (!exists(h264) || !exists(mkv)) {
            std::printf("making the %d s clip with ffmpeg in %s\n", kSeconds, folder().c_str());
            // pictures() depends on these options. The delimiters from aud=1 are where it cuts the
            // stream, and without B pictures the stored order is also the display order, so time
            // stamps can simply count up.
            run({"ffmpeg",
                 "-v",
                 "error",
                 "-y",
                 "-f",
                 "lavfi",
                 "-i",
                 "testsrc2=size=1920x1080:rate=" + std::to_string(kRate),
                 "-t",
                 std::to_string(kSeconds),
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-g",
                 std::to_string(kRate),
                 "-bf",
                 "0",
                 "-pix_fmt",
                 "yuv420p",
                 "-x264-params",
                 "aud=1",
                 "-f",
                 "h264",
                 h264});
            // The Matroska file copies the encoded stream without encoding again, so both sides of
            // the comparison write the same pictures. The rate is given because the input is a
            // bare stream with no container to state it.
            run({"ffmpeg", "-v", "error", "-y", "-f", "h264", "-framerate", std::to_string(kRate), "-i", h264,
                 "-c", "copy", mkv});
        }
        return h264;
    }();
    return stream;
}

struct Picture {
    std::vector<uint8_t> bytes; // payload, then the codec codes
    MediaFrame frame;
};

// Gives 28 bytes: 8 leading ones, three words of 4 characters each and 8 zeros. Taking exactly
// word to word + 4 leaves out each literal's terminating zero.
std::vector<uint8_t> codecCodes() {
    std::vector<uint8_t> extension = {0, 0, 0, 1, 0, 2, 0, 20};
    for (const char* word : {"HiSi", "3531", "h264"}) {
        extension.insert(extension.end(), word, word + 4);
    }
    extension.resize(extension.size() + 8, 0);
    return extension;
}

// The clip's pictures as a recorder's frames: cut before each access unit delimiter.
const std::vector<std::unique_ptr<Picture>>& pictures() {
    static const std::vector<std::unique_ptr<Picture>> frames = [] {
        std::ifstream in(clip(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
        std::vector<NalUnit> units;
        splitNalUnits(stream.data(), static_cast<uint32_t>(stream.size()), ~0u, units);
        std::vector<std::vector<uint8_t>> accessUnits;
        std::vector<bool> keys;
        for (const NalUnit& unit : units) {
            // The low five bits of a unit's first byte are its H.264 type: 9 is an access unit
            // delimiter and 5 a slice of an IDR picture. A byte of 0x65, for example, gives 5.
            const int type = unit.data[0] & 0x1F;
            // Units that come before the first delimiter open a group too, so the back() calls
            // below have an element to work on.
            if (type == 9 || accessUnits.empty()) {
                accessUnits.emplace_back();
                keys.push_back(false);
            }
            // The type is read from the unit's first byte, so its data starts after the start
            // code; a four-byte code is put back before each unit.
            accessUnits.back().insert(accessUnits.back().end(), {0, 0, 0, 1});
            accessUnits.back().insert(accessUnits.back().end(), unit.data, unit.data + unit.size);
            // One IDR slice marks the whole access unit as a key picture, whatever other units,
            // such as parameter sets, it also holds.
            keys.back() = keys.back() || type == 5;
        }
        const std::vector<uint8_t> extension = codecCodes();
        const DateTime begin(2024, 3, 5, 10, 0, 0, 0);
        std::vector<std::unique_ptr<Picture>> made;
        for (size_t n = 0; n < accessUnits.size(); ++n) {
            auto picture = std::make_unique<Picture>();
            picture->bytes = accessUnits[n];
            picture->bytes.insert(picture->bytes.end(), extension.begin(), extension.end());
            MediaFrame& frame = picture->frame;
            frame.setMediaType(VideoMedia);
            frame.setSequence(keys[n] ? 0 : 1);
            frame.setChannelMask(BitMask32(1));
            // The date moves in whole seconds while the time stamp carries the exact position.
            // Picture 45 gets the start time plus 1 s, and a stamp of 45 * 3000 = 135000 ticks,
            // which is 1.5 s.
            frame.setDateTime(begin.addSeconds(static_cast<int64_t>(n / kRate)));
            frame.setWidth(1920);
            frame.setHeight(1080);
            frame.setTimeScale(kTimeScale);
            frame.setTimeStamp(n * (kTimeScale / kRate));
            // The payload length leaves out the codec codes appended to the same buffer; they are
            // announced separately as the extension. The buffer has its final size before its
            // address goes to the frame.
            frame.setPayloadLength(static_cast<uint32_t>(accessUnits[n].size()));
            frame.setExtensionLength(static_cast<uint32_t>(extension.size()));
            frame.setData(picture->bytes.data());
            made.push_back(std::move(picture));
        }
        return made;
    }();
    return frames;
}

// Both sides report their rate from this one figure, so the ratio depends on time alone and not on
// how much each container adds to the file.
uint64_t clipBytes() {
    uint64_t bytes = 0;
    for (const auto& picture : pictures()) {
        bytes += picture->frame.payloadSize();
    }
    return bytes;
}

class QuietListener : public IBackupListener {
public:
    void backupStarted() override {}
    void backupSectionList(int32_t, const BitMask32&, const Interval&, const SectionIds&) override {}
    void backupSucceeded() override { succeeded = true; }
    void backupFailed(int32_t) override {}
    void backupProgress(int32_t) override {}
    void backupVideoFrame(const MediaFrame&) override {}
    bool succeeded = false;
};

// One whole backup of the pictures, from the start to the synced file.
template <class Agent> void agentBackup(benchmark::State& state, const char* name) {
    // Fetched ahead of the timed loop, so that making and splitting the clip does not count.
    const auto& frames = pictures();
    LoggingClient client;
    client.start(0, nullptr);
    client.sessionOpened(1007);
    client.storageKnown();
    const Interval interval(frames.front()->frame.dateTime(), frames.back()->frame.dateTime());
    const std::string path = folder() + "/" + name;
    for (auto _ : state) {
        std::remove(path.c_str());
        Agent agent;
        QuietListener listener;
        agent.start(path, interval, &listener, &client, BitMask32(1), false, false, "");
        // The benchmark plays the part of the client and calls the agent directly: the section
        // list and a stop first, then the pictures in order, then the closing stop. The session
        // number is the one opened on the client above.
        agent.playbackSectionList(1007, BitMask32(1), interval, {1});
        agent.playbackStopped(1007, 4);
        for (const auto& picture : frames) {
            agent.playbackVideoFrame(1007, true, 1, picture->frame);
        }
        agent.playbackStopped(1007, 10);
        // The flag is read straight after the last stop, so the agent has to report success before
        // that call returns for the run to count.
        if (!listener.succeeded) {
            state.SkipWithError("the backup failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(clipBytes() * state.iterations()));
}

// AVI keeps H.264 as a byte stream with start codes: Matroska's length-prefixed units are turned back.
void ffmpegRemux(benchmark::State& state, const char* name, bool startCodes) {
    // Called for its side effect: it makes clip.mkv when absent, before the timing starts.
    pictures();
    const std::string mkv = folder() + "/clip.mkv";
    const std::string path = folder() + "/" + name;
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y", "-i", mkv, "-c", "copy"};
    if (startCodes) {
        command.insert(command.end(), {"-bsf:v", "h264_mp4toannexb"});
    }
    command.push_back(path);
    for (auto _ : state) {
        std::remove(path.c_str());
        // The sync is part of the timed work and is not tried when the remux has failed.
        if (!run(command) || !run({"sync", path})) {
            state.SkipWithError("ffmpeg failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(clipBytes() * state.iterations()));
}

void aviAgent(benchmark::State& state) {
    agentBackup<AVIBackupAgent>(state, "agent.avi");
}
void ffmpegAvi(benchmark::State& state) {
    ffmpegRemux(state, "ffmpeg.avi", true);
}
void mp4Agent(benchmark::State& state) {
    agentBackup<MP4BackupAgent>(state, "agent.mp4");
}
void ffmpegMp4(benchmark::State& state) {
    ffmpegRemux(state, "ffmpeg.mp4", false);
}

// Wall time is needed because ffmpeg works in a child process and the agents wait for the device,
// neither of which shows in this process's processor time. One iteration is a whole backup, and
// the five repetitions supply the values for the median.
BENCHMARK(aviAgent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(ffmpegAvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(mp4Agent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(ffmpegMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    // The writers' diagnostic lines would drown the report.
    platform::sys::setDebugCapture([](const char*) {});
    benchsupport::initializeInterleaved(argc, argv);
    // Loads the clip before the first benchmark; later calls return the same list.
    pictures();
    benchsupport::MedianRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("folder %s, %zu pictures, %.1f MB\n", folder().c_str(), pictures().size(), clipBytes() / 1e6);
    for (const auto& [ours, theirs] : {std::pair<const char*, const char*>{"aviAgent", "ffmpegAvi"},
                                       std::pair<const char*, const char*>{"mp4Agent", "ffmpegMp4"}}) {
        // The names must match the benchmark functions registered above. A pair is printed only
        // when both sides have a rate, so a run filtered to one side prints no ratio and never
        // divides by zero.
        const double a = reporter.rates[ours];
        const double b = reporter.rates[theirs];
        if (a > 0 && b > 0) {
            std::printf("medians: %s %.1f MB/s, %s %.1f MB/s, ratio %.3f (target >= 1.0)\n", ours, a / 1e6,
                        theirs, b / 1e6, a / b);
        }
    }
    benchmark::Shutdown();
    return 0;
}

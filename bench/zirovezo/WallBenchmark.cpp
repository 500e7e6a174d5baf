// The operator's wall: the largest N of live 1080p25 streams that the whole live road keeps in real time
// (no more than 0.5 % of the pictures lost) into a 64-tile window, beside the largest N of
// `ffmpeg -threads 1 -skip_loop_filter all ... -f null` processes decoding the same clip that keep real
// time (each decodes the seconds of pictures as fast as it can and must be done within them, 0.5 % allowed,
// by its own -benchmark report), both on the same cores; the road leaves the loop filter out for tiles this
// small, and so does the tool. The recorders stream from cores of their own when given (else from the
// measured cores, as another load); the report says where they ran. Fails when the ratio misses its target.
//
// A count that falls behind once is tried again: it holds when two of three tries keep real time, so that a
// moment of load elsewhere does not end the search. Each search doubles, then halves the gap; the two sides'
// searches take turns. Reports the median of three searches of each side and their ratio (target 0.95;
// 64 streams on 8 quiet cores).
//
//   wall_bench [--cores=8-15] [--recorder-cores=0-3] [--seconds=10] [--max=64] [--searches=3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "LiveRoad.h"
#include "bench/support/LoadAverage.h"
#include "support/TempDir.h"

extern char** environ;

namespace {
using liveroad::kLostShare;
constexpr int kTries = 3;
constexpr double kTarget = 0.95;

struct Options {
    std::string cores;
    std::string recorderCores;
    int seconds = 10;
    int max = 64;
    int searches = 3;
};

std::string option(int argc, char** argv, const char* name, const std::string& fallback) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0) return argv[i] + length;
    }
    return fallback;
}

std::string load() { return benchsupport::loadAverage(); }

// Whether n holds: two of three tries keep real time (the third only when the first two disagree).
template <class Try>
bool holds(int n, Try once) {
    int kept = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        kept += once(n) ? 1 : 0;
        const int failed = attempt + 1 - kept;
        if (2 * kept > kTries || 2 * failed > kTries) break;
    }
    return 2 * kept > kTries;
}

int median(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The real time each of n ffmpeg processes took (as its -benchmark reports it) to decode the clip of
// `seconds` as fast as it can, all started at once on the cores; a failed one took for ever.
std::vector<double> ffmpegSeconds(const std::string& folder, const std::string& clip, int n, const Options& options) {
    std::vector<pid_t> children;
    std::vector<std::string> reports;
    for (int i = 0; i < n; ++i) {
        reports.push_back(folder + "/report" + std::to_string(i) + ".txt");
        std::vector<std::string> words;
        if (!options.cores.empty()) words = {"taskset", "-c", options.cores};
        for (const char* word : {"ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-benchmark", "-threads", "1",
                                 "-skip_loop_filter", "all", "-f", "h264", "-framerate", "25", "-i"}) {
            words.emplace_back(word);
        }
        words.push_back(clip);
        for (const char* word : {"-f", "null", "-"}) words.emplace_back(word);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, reports.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) children.push_back(child);
        posix_spawn_file_actions_destroy(&actions);
    }
    std::vector<double> seconds;
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        double rtime = 1e9;
        std::ifstream file(reports[i]);
        std::string line;
        while (std::getline(file, line)) {
            const size_t at = line.find("rtime=");
            if (at != std::string::npos) rtime = std::atof(line.c_str() + at + 6);
        }
        seconds.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? rtime : 1e9);
    }
    return seconds;
}

// The search for the largest n in [1, max] that keeps real time: doubling, then halving the gap.
class Search {
public:
    explicit Search(int max) : _max(max), _bad(max + 1) {}
    bool done() const { return _bad - _good <= 1; }
    int next() const { return _doubling ? _probe : (_good + _bad) / 2; }
    void report(int n, bool kept) {
        (kept ? _good : _bad) = n;
        if (_doubling && kept && n < _max) {
            _probe = std::min(2 * n, _max);
        } else {
            _doubling = false;
        }
        if (kept && n == _max) _bad = _max + 1;
    }
    int largest() const { return _good; }

private:
    int _max;
    int _good = 0;
    int _bad;
    int _probe = 1;
    bool _doubling = true;
};

} // namespace

int main(int argc, char** argv) {
    if (liveroad::runChild(argc, argv)) return 0;
    Options options;
    options.cores = option(argc, argv, "--cores=", "");
    options.recorderCores = option(argc, argv, "--recorder-cores=", "");
    options.seconds = std::max(2, std::atoi(option(argc, argv, "--seconds=", "10").c_str()));
    options.max = std::max(1, std::atoi(option(argc, argv, "--max=", "64").c_str()));
    options.searches = std::max(1, std::atoi(option(argc, argv, "--searches=", "3").c_str()));
    std::printf("load average at start %s; recorders on %s\n", load().c_str(),
                options.recorderCores.empty() ? "the measured cores" : ("cores " + options.recorderCores).c_str());

    TempDir folder;
    const std::string clip = liveroad::writeClip(folder.path(), options.seconds);

    const auto liveKeeps = [&](int n) {
        liveroad::Run run;
        run.streams = n;
        run.measuredMs = options.seconds * 1000;
        run.cores = options.cores;
        run.recorderCores = options.recorderCores;
        const liveroad::Figures figures = liveroad::measure(argv[0], run);
        const bool kept = figures.ok && figures.realTime();
        std::printf("live road, %2d streams: %.0f pictures shown, %.0f of %.0f lost (%.2f %%): %s (load %s)\n", n,
                    figures.pictures, figures.lost, figures.expected, figures.lostShare() * 100,
                    kept ? "real time" : "behind", load().c_str());
        std::fflush(stdout);
        return kept;
    };
    const auto ffmpegKeeps = [&](int n) {
        const std::vector<double> seconds = ffmpegSeconds(folder.path(), clip, n, options);
        double slowest = seconds.size() == static_cast<size_t>(n) ? 0 : 1e9;
        for (double each : seconds) slowest = std::max(slowest, each);
        const bool kept = slowest / options.seconds - 1 <= kLostShare;
        std::printf("ffmpeg, %2d processes: the slowest took %.2f s for %d s of pictures: %s (load %s)\n", n, slowest,
                    options.seconds, kept ? "real time" : "behind", load().c_str());
        std::fflush(stdout);
        return kept;
    };
    // The two searches take turns, so that both meet the machine's load alike.
    std::vector<int> ourLargest;
    std::vector<int> plainLargest;
    for (int search = 1; search <= options.searches; ++search) {
        Search live(options.max);
        Search plainSearch(options.max);
        while (!live.done() || !plainSearch.done()) {
            if (!live.done()) live.report(live.next(), holds(live.next(), liveKeeps));
            if (!plainSearch.done()) plainSearch.report(plainSearch.next(), holds(plainSearch.next(), ffmpegKeeps));
        }
        ourLargest.push_back(live.largest());
        plainLargest.push_back(plainSearch.largest());
        std::printf("search %d: live road %d, ffmpeg %d (load %s)\n", search, live.largest(), plainSearch.largest(),
                    load().c_str());
        std::fflush(stdout);
    }
    const int ours = median(ourLargest);
    const int plain = median(plainLargest);

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const double ratio = plain > 0 ? static_cast<double>(ours) / plain : 0.0;
    std::printf("real-time streams on %s (recorders on %s), medians of %d searches: live road %d, ffmpeg %d; ratio "
                "%.3f (target %.2f): %s; load average at end %s\n",
                options.cores.empty() ? (std::to_string(cores) + " cores").c_str() : options.cores.c_str(),
                options.recorderCores.empty() ? "the same cores" : options.recorderCores.c_str(), options.searches,
                ours, plain, ratio, kTarget, ratio >= kTarget ? "met" : "MISSED", load().c_str());
    return ratio >= kTarget ? 0 : 1;
}

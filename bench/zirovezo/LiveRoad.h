#pragma once

// One measurement of the live road or of its reference, each in a fresh process of its own, so that its
// memory is its own: N live 1080p25 H.264 streams from simulated recorders (16 cameras each, every recorder
// in a process of its own) through the hosted control into the tiles of a 64-tile 1920 x 1080 screen, or N
// plain libavcodec decodes of the same units, one thread each.
#include <string>

namespace liveroad {

constexpr int kRate = 25;

struct Figures {
    double cpuSeconds = 0;
    double pictures = 0;
    double expected = 0;
    double megabytes = 0;
    bool ok = false;

    double cpuPerPicture() const { return pictures > 0 ? cpuSeconds / pictures : 0; }
    double lostShare() const { return expected > 0 ? (expected - pictures) / expected : 1; }
};

enum class Side { Live, Plain };

struct Run {
    Side side = Side::Live;
    int streams = 1;
    int measuredMs = 10000;
    // Cores of the measured process and of the recorders' processes ("" leaves them as they are).
    std::string cores;
    std::string recorderCores;
};

// Runs the measurement in a child process of this program (started with childArgument(run) first) and
// reads its figures; ok is false when the child failed.
Figures measure(const char* program, const Run& run);
// In main, before anything else: when the arguments name a child run, performs it, prints its figures on
// stdout and answers true (main then returns 0).
bool runChild(int argc, char** argv);

// The stream every camera sends, repeated for the seconds given, as a raw H.264 file in folder (for other
// decoders); its path.
std::string writeClip(const std::string& folder, int seconds);

} // namespace liveroad

#pragma once

// One measurement of the live road or of its reference, each in a fresh process of its own, so that its
// memory is its own: N live 1080p25 H.264 streams from simulated recorders (16 cameras each, every recorder
// in a process of its own) through the hosted control into the tiles of a 64-tile 1920 x 1080 screen, or N
// plain libavcodec decodes of the same units with the decoder options of the road, one thread each, alone
// or each picture then scaled once by libswscale into a buffer of the tile's size, as fast as they go or
// (paced) each unit at its time, 25 a second, as the road decodes them.
#include <string>

namespace liveroad {

constexpr int kRate = 25;
// The share of a window's pictures that a side keeping real time may miss.
constexpr double kLostShare = 0.005;

enum class Side { Live, Plain, PlainScaled, PacedScaled };

struct Figures {
    Side side = Side::Live;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    // The seconds of pictures each stream sent (the live window) or that each plain decode decoded.
    double streamSeconds = 0;
    // Pictures shown (decoded), those the streams sent in the window, which real time asks for, and those of
    // them missing, stream by stream (a stream that catches up on a backlog shows more than it was sent in
    // the window, which makes up for no other).
    double pictures = 0;
    double expected = 0;
    double lost = 0;
    double megabytes = 0;
    int threads = 0;
    // Cores the measured process may run on.
    int cores = 0;
    bool ok = false;

    double cpuPerPicture() const { return pictures > 0 ? cpuSeconds / pictures : 0; }
    double lostShare() const { return expected > 0 ? lost / expected : 1; }
    // The live road misses no more than the share allowed; a plain decode is done within the seconds of
    // the pictures it decoded.
    bool realTime() const {
        return side == Side::Live ? lostShare() <= kLostShare : wallSeconds <= streamSeconds * (1 + kLostShare);
    }
    // Pictures per second of the cores the process may run on: what a side that falls behind gets done.
    double picturesPerCoreSecond() const { return wallSeconds > 0 && cores > 0 ? pictures / (wallSeconds * cores) : 0; }
};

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

#pragma once

#include "Framewell.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/media/StreamPackets.h"

// What the plug-in's benchmarks share: the exports bound by name, the ffmpeg tool and the demuxer.
struct Plugin {
    decltype(&::decoder_open) open = nullptr;
    decltype(&::decoder_close) close = nullptr;
    decltype(&::decode) decode = nullptr;
    decltype(&::decoder_thread_count) threadCount = nullptr;
};

// Google Benchmark's initialisation; unless the arguments say otherwise, five repetitions of each,
// interleaved, so that both sides meet the same load.
void initializeBenchmark(std::vector<char*> arguments);
// Loads the plug-in and binds its decoder exports; throws when it cannot.
Plugin loadPlugin(const char* path);
// Runs a program without a shell; answers its standard error, throws on a failed exit.
std::string run(const std::vector<std::string>& arguments);

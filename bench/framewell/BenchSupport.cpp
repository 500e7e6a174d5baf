/*
 * Gives benchmark programs their common groundwork: starting the benchmark library with default
 * flags, loading a decoder plug-in through its four exported functions, and running an external
 * program for its output. A plug-in that cannot be used or a program that fails is reported as a
 * runtime_error.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

#include "support/media/ProgramRun.h"

void initializeBenchmark(std::vector<char*> arguments) {
    // Static, because the library is handed pointers into these strings.
    static std::string repetitions = "--benchmark_repetitions=5",
                       interleaving = "--benchmark_enable_random_interleaving=true";
    bool repetitionsGiven = false;
    // Compares the 23 characters of the flag's name, so any value matches. A caller who sets the
    // repetitions gets neither default, interleaving included.
    for (const char* argument : arguments)
        repetitionsGiven = repetitionsGiven || std::strncmp(argument, "--benchmark_repetitions", 23) == 0;
    if (!repetitionsGiven) {
        arguments.push_back(repetitions.data());
        arguments.push_back(interleaving.data());
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

Plugin loadPlugin(const char* path) {
    // RTLD_NOW resolves symbols here rather than during a measured call, and RTLD_LOCAL keeps the
    // exports of several plug-ins apart. The handle stays open, so the function pointers remain
    // valid.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    Plugin plugin;
    plugin.open = reinterpret_cast<decltype(plugin.open)>(dlsym(handle, "decoder_open"));
    plugin.close = reinterpret_cast<decltype(plugin.close)>(dlsym(handle, "decoder_close"));
    plugin.decode = reinterpret_cast<decltype(plugin.decode)>(dlsym(handle, "decode"));
    plugin.threadCount = reinterpret_cast<decltype(plugin.threadCount)>(dlsym(handle, "decoder_thread_count"));
    if (!plugin.open || !plugin.close || !plugin.decode || !plugin.threadCount)
        throw std::runtime_error("plug-in exports missing");
    return plugin;
}

std::string run(const std::vector<std::string>& arguments) {
    const ProgramResult result = runProgram(arguments, STDERR_FILENO);
    if (!result.succeeded)
        throw std::runtime_error("failed: " + arguments[0] + "\n" + result.output);
    return result.output;
}

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

void initializeBenchmark(std::vector<char*> arguments) {
    static std::string repetitions = "--benchmark_repetitions=5",
                       interleaving = "--benchmark_enable_random_interleaving=true";
    bool repetitionsGiven = false;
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
    int err[2];
    if (pipe(err) != 0)
        throw std::runtime_error("pipe");
    pid_t child = fork();
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        close(err[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + arguments[0] + "\n" + output);
    return output;
}

std::vector<std::vector<uint8_t>> readPackets(const std::filesystem::path& file, const char* format) {
    std::vector<std::vector<uint8_t>> all;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), av_find_input_format(format), nullptr) < 0)
        throw std::runtime_error("cannot open " + file.string());
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        all.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return all;
}

/*
 * Makes test video, audio and pictures by running ffmpeg as a child process and reading back the
 * file it wrote. H.264 output is cut into access units, and those holding a key frame are marked.
 * The functions that return references encode on first use and keep the result for the rest of the
 * process, so callers share it; the H.264 ones that return by value encode at every call.
 */
#include "support/recorder/TestStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

extern char** environ;

namespace teststreams {
namespace {
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encodes with ffmpeg into a file of the folder and answers its bytes; throws when ffmpeg fails.
std::vector<uint8_t> encode(std::vector<std::string> arguments, const char* name) {
    TempDir folder;
    const std::string path = folder.file(name);
    arguments.insert(arguments.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"});
    arguments.push_back(path);
    if (!run(arguments)) {
        throw std::runtime_error(std::string("ffmpeg could not make ") + name);
    }
    return readFile(path);
}

// Cuts an Annex B stream before every access unit delimiter.
std::vector<VideoAccessUnit> splitAccessUnits(const std::vector<uint8_t>& stream) {
    std::vector<VideoAccessUnit> units;
    size_t i = 0;
    while (i + 3 <= stream.size()) {
        const bool start3 = stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1;
        const bool start4 = i + 4 <= stream.size() && stream[i] == 0 && stream[i + 1] == 0 &&
                            stream[i + 2] == 0 && stream[i + 3] == 1;
        // Ordinary bytes go to the current unit; those before the first start code are dropped.
        if (!start3 && !start4) {
            if (!units.empty()) {
                units.back().bytes.push_back(stream[i]);
            }
            ++i;
            continue;
        }
        const size_t header = i + (start4 ? 4 : 3);
        // The low five bits of the byte after the start code give the NAL type: 9 is a delimiter,
        // 5 a key frame slice, so 0x65 gives 5. Without a leading delimiter the first NAL still
        // opens a unit.
        const int type = header < stream.size() ? stream[header] & 0x1F : 0;
        if (type == 9 || units.empty()) {
            units.emplace_back();
        }
        units.back().key = units.back().key || type == 5;
        // Copies only the start code; the next pass takes the header byte as an ordinary one.
        units.back().bytes.insert(units.back().bytes.end(), stream.begin() + static_cast<long>(i),
                                  stream.begin() + static_cast<long>(header));
        i = header;
    }
    if (!units.empty()) {
        // The loop stops with fewer than three bytes left, too few for a start code, so they
        // belong to the last unit.
        units.back().bytes.insert(units.back().bytes.end(), stream.begin() + static_cast<long>(i),
                                  stream.end());
    }
    return units;
}

bool spawn(const std::vector<std::string>& arguments, int outputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the child keeps its stdout although outputFd was
    // opened with O_CLOEXEC. stderr stays that of the test.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers lead into arguments, which must stay unchanged until the spawn and hold at
        // least the program name, looked up in PATH.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

bool run(const std::vector<std::string>& arguments) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool ok = spawn(arguments, null);
    ::close(null);
    return ok;
}

bool run(const std::vector<std::string>& arguments, std::string& output) {
    // A file takes the whole output while spawn waits for the exit; a pipe nobody reads would fill
    // up and block the child. output is set even when the program fails.
    TempDir folder;
    const std::string path = folder.file("output");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = spawn(arguments, fd);
    ::close(fd);
    const std::vector<uint8_t> bytes = readFile(path);
    output.assign(bytes.begin(), bytes.end());
    return ok;
}

const std::vector<VideoAccessUnit>& h264() {
    return h264(kWidth, kHeight);
}

const std::vector<VideoAccessUnit>& h264(int width, int height) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<VideoAccessUnit>> streams;
    // Held while encoding, so a second caller for the same size waits instead of encoding again.
    // Map entries do not move, which keeps returned references valid as sizes are added; a failed
    // encode throws and stores nothing.
    std::lock_guard<std::mutex> guard(mutex);
    auto found = streams.find({width, height});
    if (found == streams.end())
        found = streams.emplace(std::make_pair(width, height), h264(width, height, kVideoFrames, kKeyInterval)).first;
    return found->second;
}

namespace {
// An H.264 stream of the lavfi source at 25 frames per second: frames pictures, a key frame every
// keyInterval, no B-frames, an access unit delimiter before each picture; the further encoder options
// after the others.
std::vector<VideoAccessUnit> encodeH264(const std::string& source, int frames, int keyInterval,
                                        const std::vector<std::string>& options = {}) {
    // The source must already carry an option, since the rate is joined with a colon. Equal -g and
    // -keyint_min with scene cuts off fix the spacing: an interval of 10 gives key frames at 0,
    // 10, 20. aud=1 writes the delimiters splitAccessUnits cuts at.
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", source + ":rate=25", "-frames:v", std::to_string(frames),
                                          "-c:v", "libx264", "-bf", "0", "-g", std::to_string(keyInterval), "-keyint_min",
                                          std::to_string(keyInterval), "-sc_threshold", "0", "-pix_fmt", "yuv420p",
                                          "-x264-params", "aud=1"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-f", "h264"});
    return splitAccessUnits(encode(arguments, "test.h264"));
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}
} // namespace

std::vector<VideoAccessUnit> h264(int width, int height, int frames, int keyInterval) {
    return encodeH264("testsrc=size=" + sizeText(width, height), frames, keyInterval);
}

std::vector<VideoAccessUnit> movingH264(int width, int height, int frames, int keyInterval, int bitRate) {
    const std::string rate = std::to_string(bitRate);
    // The buffer holds two seconds at the given rate; the doubling is done in int, so bitRate must
    // stay below 2^30.
    return encodeH264("testsrc2=size=" + sizeText(width, height), frames, keyInterval,
                      {"-b:v", rate, "-maxrate", rate, "-bufsize", std::to_string(bitRate * 2)});
}

const std::vector<VideoAccessUnit>& colourH264(uint32_t rgb) {
    static std::mutex mutex;
    static std::map<uint32_t, std::vector<VideoAccessUnit>> streams;
    std::lock_guard<std::mutex> guard(mutex);
    auto found = streams.find(rgb);
    if (found == streams.end()) {
        char colour[16];
        // The top byte is dropped from the colour text, so 0xFF102030 becomes 0x102030; the map
        // key stays the full value.
        std::snprintf(colour, sizeof colour, "0x%06X", rgb & 0xFFFFFFu);
        found = streams
                    .emplace(rgb, encodeH264(std::string("color=c=") + colour + ":size=" + sizeText(kWidth, kHeight),
                                             kVideoFrames, kKeyInterval))
                    .first;
    }
    return found->second;
}

const std::vector<uint8_t>& g711() {
    // Initialised once, even with several threads calling; 0.2 s at 8000 samples per second makes
    // 1600 bytes, one for each sample.
    static const std::vector<uint8_t> audio =
        encode({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "0.2", "-ac", "1", "-c:a",
                "pcm_mulaw", "-f", "mulaw"},
               "test.ul");
    return audio;
}

const std::vector<uint8_t>& jpeg() {
    static const std::vector<uint8_t> picture =
        encode({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", "-f", "image2", "-c:v", "mjpeg"},
               "test.jpg");
    return picture;
}
} // namespace teststreams

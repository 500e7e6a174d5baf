/*
 * Test streams are produced by running the ffmpeg tool as a child process, once to encode a
 * generated pattern and once to decode the result into reference pictures. makeVideo ties this
 * together: it builds the command from a recipe, runs both steps, splits the stream into frames
 * with libavformat and reads the raw decode back. The PSNR functions measure a decoder's output
 * against those pictures. Two more builders wrap coded bytes as a media frame or as a framed unit.
 */
#include "VideoTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

extern char** environ;

// A failed ASSERT leaves just this function, so the caller runs on with the failure recorded.
void runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0) << arguments[0];
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::string line;
    for (const std::string& argument : arguments) {
        line += argument + " ";
    }
    // A child ended by a signal fails here too, since WIFEXITED is then false.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line;
}

std::string programOutput(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before the loop: while it is open, read would wait
    // for more data and not report the end.
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, size_t(n));
    }
    close(out[0]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0];
        return output;
    }
    int status = 0;
    // Waiting comes after the pipe is drained; a child with more output than the pipe holds would
    // otherwise block in write while the parent blocks here.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments[0];
    return output;
}

namespace {
Bytes readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> demux(const std::string& file, const std::string& format) {
    std::vector<Bytes> frames;
    AVFormatContext* context = nullptr;
    // An unknown format name gives a null input format, which makes FFmpeg probe the file. On
    // failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, file.c_str(), av_find_input_format(format.c_str()), nullptr) != 0) {
        ADD_FAILURE() << "cannot open " << file;
        return frames;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        // The bytes are copied because av_packet_unref gives up the packet's buffer.
        frames.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return frames;
}

size_t planarBytes(const std::string& pixelFormat, int width, int height) {
    const size_t luma = static_cast<size_t>(width) * height;
    // 64 x 48 gives 6144 bytes for a 4:2:2 name and 4608 for any other name, which is taken as
    // 4:2:0.
    return pixelFormat.find("422") != std::string::npos ? luma * 2 : luma * 3 / 2;
}
} // namespace

VideoRecipe h264Recipe(int width, int height, int frames, int gop, int qp) {
    VideoRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.frames = frames;
    // Without B frames the coded order is the display order, so frames[i] and referencePicture(i)
    // belong together.
    recipe.encoder = {"-c:v", "libx264", "-profile:v",        "baseline", "-bf",
                      "0",    "-g",      std::to_string(gop), "-qp",      std::to_string(qp)};
    return recipe;
}

TestVideo makeVideo(const std::string& folder, const std::string& name, const VideoRecipe& recipe) {
    TestVideo video;
    video.file = folder + "/" + name + "." + recipe.format;
    // A field filter halves the height of the source.
    const int sourceHeight = recipe.filter.rfind("field", 0) == 0 ? 2 * recipe.height : recipe.height;
    // A source without options gets "=" before the size, as in testsrc2=size=64x48; one that has
    // them, such as color=c=gray, gets ":".
    std::vector<std::string> arguments = {
        "ffmpeg",
        "-nostdin",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        recipe.source + (recipe.source.find('=') == std::string::npos ? "=" : ":") +
            "size=" + std::to_string(recipe.width) + "x" + std::to_string(sourceHeight) + ":rate=25",
        "-frames:v",
        std::to_string(recipe.frames)};
    if (!recipe.filter.empty()) {
        arguments.insert(arguments.end(), {"-vf", recipe.filter});
    }
    arguments.insert(arguments.end(), recipe.encoder.begin(), recipe.encoder.end());
    arguments.insert(arguments.end(), {"-pix_fmt", recipe.pixelFormat, "-f", recipe.format, video.file});
    runProgram(arguments);
    const std::string raw = folder + "/" + name + ".yuv";
    runProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", video.file, "-f", "rawvideo", "-pix_fmt",
                recipe.pixelFormat, raw});
    video.frames = demux(video.file, recipe.format);
    video.reference = readAll(raw);
    video.width = recipe.width;
    video.height = recipe.height;
    video.pictureBytes = planarBytes(recipe.pixelFormat, recipe.width, recipe.height);
    return video;
}

double psnr(const uint8_t* a, const uint8_t* b, size_t count) {
    double squared = 0;
    for (size_t i = 0; i < count; ++i) {
        const double difference = double(a[i]) - double(b[i]);
        squared += difference * difference;
    }
    // Keeps the division below from a zero divisor; an empty range gives 100 too. Samples all off
    // by 1 give about 48.1 dB, all off by 2 about 42.1.
    if (squared == 0) {
        return 100;
    }
    return 10 * std::log10(255.0 * 255.0 * double(count) / squared);
}

double picturePsnr(const uint8_t* const planes[3], const uint8_t* reference, int width, int height) {
    const size_t luma = static_cast<size_t>(width) * height;
    const double y = psnr(planes[0], reference, luma);
    const double u = psnr(planes[1], reference + luma, luma / 4);
    const double v = psnr(planes[2], reference + luma + luma / 4, luma / 4);
    return std::min(y, std::min(u, v));
}

MediaFrame videoFrame(const Bytes& payload, int width, int height, uint16_t sequence, const DateTime& time) {
    MediaFrame frame;
    frame.setMediaType(VideoMedia);
    frame.setSequence(sequence);
    frame.setChannelMask(BitMask32(1));
    frame.setWidth(static_cast<uint16_t>(width));
    frame.setHeight(static_cast<uint16_t>(height));
    frame.setDateTime(time);
    frame.setTimeScale(1000000);
    frame.setPayloadLength(static_cast<uint32_t>(payload.size()));
    frame.setData(payload.data());
    return frame;
}

Bytes hr320Unit(const Bytes& coded, bool twoUnits, int decoderSelector, int strength) {
    // Header and data are rounded up to 16 bytes: 100 coded bytes give 135 / 16 * 16 = 128. The
    // count in w1 is in four-byte words, here 32, shifted to 0x2000.
    Bytes unit((20 + coded.size() + 15) / 16 * 16, 0);
    std::copy(coded.begin(), coded.end(), unit.begin() + 20);
    const uint32_t count = static_cast<uint32_t>(unit.size() / 4);
    const uint32_t w1 = count << 8;
    // Selector and strength are masked, so a selector of 2 or a strength of 8 becomes 0. Two
    // units, selector 1 and strength 5 give 0x5011.
    const uint32_t w2 =
        (twoUnits ? 1u : 0u) | (uint32_t(decoderSelector & 1) << 4) | (uint32_t(strength & 7) << 12);
    const uint32_t words[5] = {0x48523332u, w1, w2, 0, 0};
    for (int i = 0; i < 5; ++i) {
        for (int b = 0; b < 4; ++b) {
            // Most significant byte first, whatever the host's order: the first word is stored as
            // 48 52 33 32.
            unit[4 * i + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
        }
    }
    return unit;
}

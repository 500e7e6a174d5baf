/*
 * Supplies the media tests with streams, reference pictures, guarded memory and quality measures.
 * `makeStream` and `referenceDecode` put files into a `TempDir` and start the ffmpeg tool through
 * `run`, then read the results back into memory. `GuardedBuffer` places data directly before an
 * inaccessible page, so that an overrun stops the program. The layout functions share one
 * numbering of pixel formats, and `worstComponentPsnr` applies `psnr` to each component such a
 * layout has.
 */
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

#include "support/media/ProgramRun.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "framewell-XXXXXX").string();
    // `mkdtemp` writes the chosen name over the X characters, so `pattern` must be modifiable and
    // is the real path only afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    fs::remove_all(_path, ignored);
}

std::string run(const std::vector<std::string>& arguments) {
    const ProgramResult result = runProgram(arguments, STDOUT_FILENO);
    std::string line;
    for (const std::string& argument : arguments)
        line += argument + " ";
    // Marks the running test as failed but does not end it: the caller continues and gets whatever
    // output there was.
    EXPECT_TRUE(result.succeeded) << "failed: " << line;
    return result.output;
}

namespace {

// How a codec is written and read again: the file extension, from which ffmpeg picks the output
// format, the demuxer name for `readPackets`, and the encoder options.
struct CodecRecipe {
    const char* extension;
    const char* demuxer;
    std::vector<std::string> encoder;
};

CodecRecipe recipe(Codec codec) {
    switch (codec) {
    case Codec::H264:
        // The recipes use fine quantisers, so that coding losses stay small, and where the codec
        // has B pictures they are switched off, so that pictures are coded in the order they are
        // shown.
        return {"h264", "h264", {"-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", "-qp", "10"}};
    case Codec::Hevc:
        return {
            "hevc",
            "hevc",
            {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params", "bframes=0:log-level=error:qp=10"}};
    case Codec::Mpeg4:
        return {"m4v", "m4v", {"-c:v", "mpeg4", "-bf", "0", "-qscale:v", "2"}};
    case Codec::Mjpeg:
        return {"mjpeg", "mjpeg", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-qscale:v", "2"}};
    }
    return {};
}

std::string size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

TestStream makeStream(const TempDir& dir, Codec codec, int width, int height, int frames,
                      const fs::path& rawRgbInput) {
    CodecRecipe codecRecipe = recipe(codec);
    static int serial = 0;
    TestStream stream;
    stream.file = dir / ("stream" + std::to_string(++serial) + "." + codecRecipe.extension);
    stream.width = width;
    stream.height = height;
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
    // Without an input file the moving test pattern is encoded. Otherwise the file must hold bare
    // rgb24 pictures of the given size, width * height * 3 bytes each, as nothing in it tells
    // ffmpeg the format.
    if (rawRgbInput.empty()) {
        command.insert(command.end(),
                       {"-f", "lavfi", "-i", "testsrc=size=" + size(width, height) + ":rate=25"});
    } else {
        command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size(width, height), "-i",
                                       rawRgbInput.string()});
    }
    command.insert(command.end(), {"-frames:v", std::to_string(frames)});
    command.insert(command.end(), codecRecipe.encoder.begin(), codecRecipe.encoder.end());
    command.push_back(stream.file.string());
    run(command);
    stream.packets = readPackets(stream.file, codecRecipe.demuxer);
    return stream;
}

Bytes referenceDecode(const TempDir& dir, const fs::path& stream, const char* pixelFormat, int width,
                      int height, const char* swsFlags) {
    // Format and size are part of the name, so several decodings of one stream can lie side by
    // side. The scaler flags are not: a second call differing only in them replaces the file,
    // whose bytes have been returned by then.
    fs::path out =
        dir / (stream.filename().string() + "." + pixelFormat + "." + size(width, height) + ".raw");
    run({"ffmpeg", "-v", "error", "-y", "-i", stream.string(), "-sws_flags", swsFlags, "-s",
         size(width, height), "-pix_fmt", pixelFormat, "-f", "rawvideo", out.string()});
    return readFile(out);
}

// Takes any number of pictures placed one after the other; width and height must be even. An
// incomplete picture at the end is dropped.
Bytes yuv420ToYuyv(const Bytes& planar, int width, int height) {
    std::size_t pixels = std::size_t(width) * std::size_t(height), frameBytes = pixels * 3 / 2;
    Bytes packed;
    // Each picture grows from 3/2 to 2 bytes a pixel, that is by 4/3: 384 bytes at 16x16 become
    // 512.
    packed.reserve(planar.size() / 3 * 4);
    for (std::size_t frame = 0; frame + frameBytes <= planar.size(); frame += frameBytes) {
        const uint8_t* y = &planar[frame];
        const uint8_t* u = y + pixels;
        const uint8_t* v = u + pixels / 4;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; x += 2) {
                // One chroma row serves two picture rows and is repeated without blending. At
                // width 16, row 3 and x 6 give 1 * 8 + 3 = 11.
                std::size_t chroma = std::size_t(row / 2) * std::size_t(width / 2) + std::size_t(x / 2);
                packed.insert(packed.end(), {y[std::size_t(row) * width + x], u[chroma],
                                             y[std::size_t(row) * width + x + 1], v[chroma]});
            }
    }
    return packed;
}

Bytes yuyvPictures(const TempDir& dir, int width, int height, int frames) {
    fs::path out = dir / ("pictures-" + size(width, height) + ".yuyv");
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc=size=" + size(width, height) + ":rate=30", "-frames:v", std::to_string(frames), "-pix_fmt",
         "yuyv422", "-f", "rawvideo", out.string()});
    return readFile(out);
}

GuardedBuffer::GuardedBuffer(std::size_t size) : _size(size) {
    std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounds the size up to whole pages and adds one for the guard. With pages of 4096 bytes, 5000
    // bytes need 8192 + 4096.
    _mapped = (size + page - 1) / page * page + page;
    void* mapped = mmap(nullptr, _mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    _base = static_cast<uint8_t*>(mapped);
    mprotect(_base + _mapped - page, page, PROT_NONE);
    // Sets the end of the data, not its start, against the guard page: in that example the data
    // run from 3192 to 8191. Hence the start is in general not aligned, and an access just before
    // it need not be caught. With size 0 the pointer is not null but points at the guard page
    // itself.
    _data = _base + _mapped - page - size;
}

GuardedBuffer::GuardedBuffer(const Bytes& content) : GuardedBuffer(content.size()) {
    std::copy(content.begin(), content.end(), _data);
}

GuardedBuffer::~GuardedBuffer() {
    // Needs the start and length of the whole mapping, guard page included, and not `_data`.
    munmap(_base, _mapped);
}

Bytes readFile(const fs::path& file) {
    // A file that cannot be opened gives empty bytes and no error, so a failed ffmpeg run shows up
    // in the callers as missing data.
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const Bytes& data) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Compares `count` samples, `step` bytes apart from `offset` on: step 4 and offset 1 read bytes 1,
// 5, 9 and so on, the Cb of YUYV.
double psnr(const uint8_t* a, const uint8_t* b, std::size_t count, std::size_t step, std::size_t offset) {
    double squares = 0;
    for (std::size_t k = 0; k < count; ++k) {
        double difference = double(a[offset + k * step]) - double(b[offset + k * step]);
        squares += difference * difference;
    }
    // Equal samples would mean a division by zero; 100 stands for a perfect match. A mean square
    // error of 1 gives about 48.
    if (squares == 0)
        return 100;
    return 10 * std::log10(255.0 * 255.0 / (squares / double(count)));
}

// The layout numbers here, in `layoutPixelFormat` and in `worstComponentPsnr` must agree; a number
// that is not listed counts as YUYV in all three. Layout 5 at 64x48 takes 4608 bytes.
std::size_t layoutBytes(int layout, int width, int height) {
    std::size_t pixels = std::size_t(width) * std::size_t(height);
    switch (layout) {
    case 5:
        return pixels * 3 / 2;
    case 12:
    case 21:
        return pixels * 3;
    case 11:
    case 22:
        return pixels * 4;
    default:
        return pixels * 2;
    }
}

const char* layoutPixelFormat(int layout) {
    switch (layout) {
    case 5:
        return "yuv420p";
    case 11:
        return "rgba";
    case 12:
        return "bgr24";
    case 21:
        return "rgb24";
    case 22:
        return "bgra";
    default:
        return "yuyv422";
    }
}

double worstComponentPsnr(int layout, const uint8_t* a, const uint8_t* b, int width, int height) {
    std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Starting at the value `psnr` gives for equal samples makes 100 the highest possible answer.
    double worst = 100;
    auto take = [&](std::size_t count, std::size_t step, std::size_t offset) {
        // Components are measured separately because an error in one small chroma plane would be
        // diluted in a figure for the whole picture.
        worst = std::min(worst, psnr(a, b, count, step, offset));
    };
    switch (layout) {
    case 5: {
        std::size_t chroma = pixels / 4;
        take(pixels, 1, 0);
        take(chroma, 1, pixels);
        take(chroma, 1, pixels + chroma);
        break;
    }
    case 12:
    case 21:
        for (std::size_t c = 0; c < 3; ++c)
            take(pixels, 3, c);
        break;
    case 11:
    case 22:
        // The fourth byte, alpha, is compared like the colours, so a differing alpha lowers the
        // result as well.
        for (std::size_t c = 0; c < 4; ++c)
            take(pixels, 4, c);
        break;
    default:
        take(pixels, 2, 0);
        take(pixels / 2, 4, 1);
        take(pixels / 2, 4, 3);
        break;
    }
    return worst;
}

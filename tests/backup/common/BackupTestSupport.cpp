/*
 * Gives the backup tests their recording listener, frame builders and independent readers of the
 * finished files. The listener turns each callback into a line of text under a mutex, so callbacks
 * and the waiting test may be on different threads. The readers run ffprobe, ffmpeg, GStreamer and
 * a Python script as separate programs and reduce their printed output to values a test can
 * compare. Their failures mostly come back as text or empty results, so the caller has to check
 * what it receives. The remaining helpers cut H.264 streams into NAL units or read whole files.
 */
#include "BackupTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

#include "codec/NalUnits.h"
#include "protocol/util/Md5.h"
#include "support/recorder/TestStreams.h"

// Notifies under the lock: a waiter that sees the end may destroy the listener at once.
void RecordingBackupListener::add(std::string call) {
    std::lock_guard<std::mutex> guard(_mutex);
    _calls.push_back(std::move(call));
    _changed.notify_all();
}

void RecordingBackupListener::backupStarted() {
    add("started");
}

void RecordingBackupListener::backupSectionList(int32_t, const BitMask32&, const Interval&,
                                                const SectionIds& sections) {
    add("sections " + std::to_string(sections.size()));
}

void RecordingBackupListener::backupSucceeded() {
    {
        // A scope of its own, because add() locks the same mutex, which one thread may not lock
        // twice. The result is set before add() notifies, so a woken waiter finds it.
        std::lock_guard<std::mutex> guard(_mutex);
        _result = 0;
    }
    add("succeeded");
}

void RecordingBackupListener::backupFailed(int32_t reason) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Counts as an end only when it is 0 or more, since -1 stands for "not ended" in ended()
        // and waitForEnd().
        _result = reason;
    }
    add("failed " + std::to_string(reason));
}

void RecordingBackupListener::backupProgress(int32_t percent) {
    add("progress " + std::to_string(percent));
}

void RecordingBackupListener::backupVideoFrame(const MediaFrame&) {
    add("preview");
}

std::vector<std::string> RecordingBackupListener::calls(bool withProgress) const {
    std::lock_guard<std::mutex> guard(_mutex);
    std::vector<std::string> calls;
    for (const std::string& call : _calls) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        if (withProgress || call.rfind("progress", 0) != 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

std::vector<int32_t> RecordingBackupListener::progress() const {
    std::lock_guard<std::mutex> guard(_mutex);
    std::vector<int32_t> values;
    for (const std::string& call : _calls) {
        if (call.rfind("progress ", 0) == 0) {
            // Skips the nine characters of "progress ", so "progress 40" gives 40.
            values.push_back(std::stoi(call.substr(9)));
        }
    }
    return values;
}

bool RecordingBackupListener::waitForEnd(int32_t& result, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The condition is tested before waiting, so an end that came earlier is not missed, and a
    // zero timeout just reads the state. On a timeout the result is -1.
    const bool ended = _changed.wait_for(lock, timeout, [this] { return _result >= 0; });
    result = _result;
    return ended;
}

bool RecordingBackupListener::ended() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _result >= 0;
}

void RecordingBackupListener::clear() {
    std::lock_guard<std::mutex> guard(_mutex);
    _calls.clear();
    _result = -1;
}

OwnedFrame makeFrame(const FrameSpec& spec) {
    OwnedFrame owned;
    owned.bytes = spec.payload;
    owned.bytes.insert(owned.bytes.end(), spec.extension.begin(), spec.extension.end());
    MediaFrame& frame = owned.frame;
    frame.setMediaType(spec.type);
    frame.setSequence(spec.sequence);
    // Camera 2 gives the mask 4; the camera number has to stay below 32.
    frame.setChannelMask(BitMask32(1u << spec.camera));
    frame.setDateTime(spec.time);
    frame.setWidth(spec.width);
    frame.setHeight(spec.height);
    frame.setTimeScale(spec.timeScale);
    frame.setTimeStamp(spec.timeStamp);
    frame.setPayloadLength(static_cast<uint32_t>(spec.payload.size()));
    frame.setExtensionLength(static_cast<uint32_t>(spec.extension.size()));
    // Set after the last insert, which may move the buffer. The extension follows the payload
    // directly in these bytes, and the two lengths above tell them apart.
    frame.setData(owned.bytes.data());
    return owned;
}

// Rebuilds each unit without its SEI, so the list keeps its length and order. Every NAL unit kept
// gets a four-byte start code, whatever length it had before, so the bytes may differ from the
// input even where no SEI was present.
std::vector<VideoAccessUnit> withoutSei(const std::vector<VideoAccessUnit>& units) {
    std::vector<VideoAccessUnit> stripped;
    for (const VideoAccessUnit& unit : units) {
        std::vector<NalUnit> nals;
        splitNalUnits(unit.bytes.data(), static_cast<uint32_t>(unit.bytes.size()), ~0u, nals);
        VideoAccessUnit kept;
        kept.key = unit.key;
        for (const NalUnit& nal : nals) {
            // The low five bits of the first byte are the H.264 NAL unit type, and 6 is SEI. 0x65
            // gives 5, a key picture slice, and is kept.
            if ((nal.data[0] & 0x1F) != 6) {
                kept.bytes.insert(kept.bytes.end(), {0, 0, 0, 1});
                kept.bytes.insert(kept.bytes.end(), nal.data, nal.data + nal.size);
            }
        }
        stripped.push_back(std::move(kept));
    }
    return stripped;
}

namespace {
void put16(std::vector<uint8_t>& bytes, uint16_t value) {
    // High byte first: 0x1234 is stored as 12 34.
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void putCode(std::vector<uint8_t>& bytes, const char* code) {
    for (int i = 0; i < 4; ++i) {
        // Always four bytes: "ABC" becomes 41 42 43 00, and a longer code is cut.
        bytes.push_back(static_cast<uint8_t>(i < static_cast<int>(std::strlen(code)) ? code[i] : 0));
    }
}
} // namespace

std::vector<uint8_t> codecExtension(const char* vendor, const char* chip, const char* codec,
                                    const char* subType, const std::string& text6) {
    std::vector<uint8_t> bytes;
    put16(bytes, 0);
    // Grows to 2 when the text block is appended below.
    put16(bytes, text6.empty() ? 1 : 2);
    put16(bytes, 2);
    // The length of the five four-byte codes that follow, the last of them empty.
    put16(bytes, 20);
    putCode(bytes, vendor);
    putCode(bytes, chip);
    putCode(bytes, codec);
    putCode(bytes, subType);
    putCode(bytes, "");
    if (!text6.empty()) {
        put16(bytes, 6);
        // The length includes the closing zero: "abc" is written as 00 06 00 04 61 62 63 00.
        put16(bytes, static_cast<uint16_t>(text6.size() + 1));
        bytes.insert(bytes.end(), text6.begin(), text6.end());
        bytes.push_back(0);
    }
    return bytes;
}

namespace {
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}
} // namespace

std::string probeStream(const std::string& path, const char* stream, const char* entries) {
    std::string output;
    // The answer of run() is not looked at, so a failed probe shows only in the text returned. The
    // csv option p=0 leaves out the section name, so that the line holds bare values.
    teststreams::run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                      std::string("stream=") + entries, "-of", "csv=p=0", path},
                     output);
    return firstLine(output);
}

std::string probeFormat(const std::string& path, const char* entries) {
    std::string output;
    teststreams::run(
        {"ffprobe", "-v", "error", "-show_entries", std::string("format=") + entries, "-of", "csv=p=0", path},
        output);
    return firstLine(output);
}

std::string decodeErrors(const std::string& path) {
    std::string output;
    // The path is passed as $0 instead of being pasted into the command, so spaces or quotes in it
    // do no harm. The null output decodes everything and keeps nothing. An empty answer means that
    // neither ffmpeg nor the GStreamer run in readOutside() complained.
    if (!teststreams::run({"sh", "-c", "ffmpeg -nostdin -v error -i \"$0\" -f null - 2>&1", path}, output)) {
        return "ffmpeg failed: " + output;
    }
    return output + readOutside(path).problems;
}

namespace {
// "H:MM:SS.nnnnnnnnn" as seconds; 0 for anything else.
double gstSeconds(const std::string& text) {
    unsigned hours = 0;
    unsigned minutes = 0;
    double seconds = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%lf", &hours, &minutes, &seconds) != 3) {
        return 0;
    }
    // "0:01:02.500000000" gives 62.5.
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

void collectProblems(const std::string& output, std::string& problems) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Appends to what is already there, so the findings of several runs add up in one text.
        if (line.find("WARNING") != std::string::npos || line.find("CRITICAL") != std::string::npos ||
            line.find("ERROR") != std::string::npos || line.find("Missing plugins") != std::string::npos) {
            problems += line + "\n";
        }
    }
}

uint64_t fileSize(const std::string& path) {
    struct stat info;
    // A missing file counts as 0 bytes, which readOutside() turns into no pictures or no sound.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}
} // namespace

OutsideReading readOutside(const std::string& path) {
    OutsideReading reading;
    std::string discovered;
    if (!teststreams::run({"sh", "-c", "timeout 600 gst-discoverer-1.0 \"$0\" 2>&1", path}, discovered)) {
        reading.problems += "gst-discoverer-1.0 failed: " + discovered;
    }
    collectProblems(discovered, reading.problems);
    reading.hasVideo = discovered.find("    video #") != std::string::npos;
    reading.hasSound = discovered.find("    audio #") != std::string::npos;
    const size_t duration = discovered.find("Duration: ");
    if (duration != std::string::npos) {
        // The label is 10 characters long and the value runs to the end of its line. The pixel
        // aspect below is cut out the same way after its 20 characters.
        reading.seconds = gstSeconds(discovered.substr(duration + 10, discovered.find('\n', duration) - duration - 10));
    }
    const size_t aspect = discovered.find("Pixel aspect ratio: ");
    if (aspect != std::string::npos) {
        reading.pixelAspect = discovered.substr(aspect + 20, discovered.find('\n', aspect) - aspect - 20);
    }
    // Each decoded picture becomes 16 x 16 grey bytes, the sound 16-bit samples at 8 kHz.
    const std::string pictures = path + ".pictures";
    const std::string sound = path + ".sound";
    // The decoding run logs its errors, so that a stream a parser or decoder complains of fails the test.
    std::string pipeline = "GST_DEBUG=*:1 timeout 600 gst-launch-1.0 filesrc location=\"$0\" ! decodebin name=d";
    // Branches are added only for streams the discoverer found. A branch whose stream never
    // appears could keep the pipeline waiting until the timeout.
    if (reading.hasVideo) {
        pipeline += " d. ! queue ! video/x-raw ! videoscale ! videoconvert ! "
                    "video/x-raw,format=GRAY8,width=16,height=16 ! filesink location=\"$1\"";
    }
    if (reading.hasSound) {
        pipeline += " d. ! queue ! audio/x-raw ! audioconvert ! audioresample ! "
                    "audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=\"$2\"";
    }
    std::string decoded;
    // The shell sees the three paths as $0, $1 and $2. All are passed each time, so $2 stays the
    // sound file even without video.
    if (!teststreams::run({"sh", "-c", pipeline + " 2>&1", path, pictures, sound}, decoded)) {
        reading.problems += "gst-launch-1.0 failed: " + decoded;
    }
    collectProblems(decoded, reading.problems);
    // A picture takes 16 x 16 = 256 bytes, so 6400 bytes are 25 pictures. A second of sound takes
    // 8000 samples of 2 bytes, so 40000 bytes are 2.5 seconds.
    reading.pictures = static_cast<uint32_t>(fileSize(pictures) / 256);
    reading.soundSeconds = static_cast<double>(fileSize(sound)) / 16000;
    std::remove(pictures.c_str());
    std::remove(sound.c_str());
    return reading;
}

std::vector<std::pair<double, uint64_t>> outsideBuffers(const std::string& path, const char* kind) {
    // Both branches are linked, so that neither stream stops the other; the scheduling log names every
    // buffer that reaches a sink, as it reaches it.
    const std::string pipeline =
        "GST_DEBUG=GST_SCHEDULING:5 GST_DEBUG_NO_COLOR=1 timeout 600 gst-launch-1.0 filesrc location=\"$0\""
        " ! decodebin name=d d. ! queue ! audio/x-raw ! fakesink name=audio sync=false"
        " d. ! queue ! video/x-raw ! fakesink name=video sync=false";
    std::string output;
    std::vector<std::pair<double, uint64_t>> buffers;
    if (!teststreams::run({"sh", "-c", pipeline + " 2>&1", path}, output)) {
        return buffers;
    }
    // kind has to be "audio" or "video", the names given to the two sinks above; any other matches
    // no line.
    const std::string chain = std::string("<") + kind + ":sink> calling chainfunction";
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t pts = line.find(", pts ");
        const size_t size = line.find(", size ");
        if (line.find(chain) == std::string::npos || pts == std::string::npos || size == std::string::npos) {
            continue;
        }
        // The time runs from behind ", pts " to the next comma, and the size from behind ", size
        // ". A time that cannot be parsed becomes 0.
        buffers.emplace_back(gstSeconds(line.substr(pts + 6, line.find(',', pts + 6) - pts - 6)),
                             std::strtoull(line.c_str() + size + 7, nullptr, 10));
    }
    return buffers;
}

std::string subRipCues(const std::string& path) {
    // Prints one line for each cue, with times rounded to milliseconds and line breaks shown as
    // bars: a cue from 1.5 to 3 seconds with the lines "a" and "b" gives "1500 3000 a|b".
    static const char kScript[] =
        "import sys, srt\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "for cue in srt.parse(text):\n"
        "    ms = lambda t: int(t.total_seconds() * 1000 + 0.5)\n"
        "    print(ms(cue.start), ms(cue.end), cue.content.replace('\\n', '|'))\n";
    std::string output;
    if (!teststreams::run({"/usr/bin/python3", "-c", kScript, path}, output)) {
        return "python3-srt failed: " + output;
    }
    return output;
}

std::vector<std::pair<int64_t, std::string>> packetMd5s(const std::string& path, const char* stream) {
    std::string output;
    // Copying instead of decoding makes each checksum cover the packet's bytes as the file holds
    // them.
    teststreams::run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", std::string("0:") + stream,
                      "-c", "copy", "-f", "framemd5", "-"},
                     output);
    std::vector<std::pair<int64_t, std::string>> packets;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream columns(line);
        std::string field;
        while (std::getline(columns, field, ',')) {
            // The columns are padded with spaces for alignment, which would otherwise end up in
            // the checksum.
            fields.push_back(field.substr(field.find_first_not_of(' ')));
        }
        if (fields.size() >= 6) {
            // Column 1 is the decoding time in the stream's time base and column 5 the checksum;
            // lines starting with # are headers.
            packets.emplace_back(std::stoll(fields[1]), fields[5]);
        }
    }
    return packets;
}

std::string md5Text(const uint8_t* data, size_t length) {
    uint8_t digest[16];
    md5(data, length, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        // High half first, in lower case: 0x4F gives "4f". This is the form ffmpeg prints, so the
        // text can be compared with packetMd5s().
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    // A file that cannot be opened gives an empty result, just like an empty file; fileExists()
    // tells the two apart.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<uint8_t> parameterSets(const VideoAccessUnit& unit) {
    std::vector<NalUnit> nals;
    splitNalUnits(unit.bytes.data(), static_cast<uint32_t>(unit.bytes.size()),
                  static_cast<uint32_t>(unit.bytes.size()), nals);
    std::vector<uint8_t> sets;
    for (const NalUnit& nal : nals) {
        // H.264 types 7 and 8 are the sequence and picture parameter sets: 0x67 gives 7 and 0x68
        // gives 8. They are joined in stream order, each behind a four-byte start code, and a unit
        // without them gives an empty result.
        if ((nal.data[0] & 0x1F) == 7 || (nal.data[0] & 0x1F) == 8) {
            sets.insert(sets.end(), {0, 0, 0, 1});
            sets.insert(sets.end(), nal.data, nal.data + nal.size);
        }
    }
    return sets;
}

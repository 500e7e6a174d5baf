/*
 * Builds recordings in memory and answers lookups and searches in them. Building goes in a fixed
 * order: addSection appends the frames of a time span, numberFrames then gives them their index
 * and media id, and text-in lines and events are attached last because they copy those numbers and
 * the frame times. The lookups turn an index or media id back into a frame by arithmetic, so the
 * frames must stay in the order in which they were numbered. Searches return pointers into the
 * recording, which has to outlive them.
 */
#include "support/recorder/PlaybackRecording.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "support/recorder/LiveRecorder.h"
#include "support/recorder/TestStreams.h"

namespace playbackrecording {

// The area must already hold its first four bytes, as bytes 2 and 3 are the big-endian record
// count. Raising a count of 00 FF gives 01 00. The new record is the tag, the length and the
// value, with tag and length as 16-bit big-endian words, so a value may have at most 65535 bytes.
void appendExtension(std::vector<uint8_t>& extension, uint16_t tag, const std::vector<uint8_t>& value) {
    const uint16_t count = static_cast<uint16_t>((extension[2] << 8 | extension[3]) + 1);
    extension[2] = static_cast<uint8_t>(count >> 8);
    extension[3] = static_cast<uint8_t>(count);
    for (uint16_t word : {tag, static_cast<uint16_t>(value.size())}) {
        extension.push_back(static_cast<uint8_t>(word >> 8));
        extension.push_back(static_cast<uint8_t>(word));
    }
    extension.insert(extension.end(), value.begin(), value.end());
}

namespace {
// The first frame gets media id 5001, so an id up to 5000 belongs to no frame.
constexpr uint64_t kMediaIdBase = 5000;
// The earliest event gets this id and later ones count up from it.
constexpr uint64_t kEventIdBase = 900;
constexpr size_t kDataBytes = 128;
constexpr uint16_t kTitleTag = 1;
constexpr uint16_t kGpsTag = 6;
constexpr uint16_t kSharedAudioTag = 4;
// A data record's text follows two words, a byte and three codes.
constexpr size_t kDataTextOffset = 12;
constexpr char kGpsSentence[] = "$GPRMC,100000,A,3733.00,N,12658.00,E";
constexpr char kDataSentence[] = "$GPGGA,100000,3733.00,N,12658.00,E";

// Appends a record of the text (with its terminating zero) to a big-endian extension area.
void appendRecord(std::vector<uint8_t>& extension, uint16_t tag, const std::string& text) {
    std::vector<uint8_t> value(text.begin(), text.end());
    value.push_back(0);
    appendExtension(extension, tag, value);
}

std::string lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool within(const DateTime& time, const DateTime& from, const DateTime& to) {
    return !(time < from) && !(to < time);
}

bool withinDays(const Date& day, const Date& from, const Date& to) {
    return !(day < from) && !(to < day);
}

void addDay(std::vector<Date>& days, const Date& day, const Date& from, const Date& to) {
    // A day enters the list once, however many sections, events or lines fall on it, and days keep
    // the order in which they were found.
    if (withinDays(day, from, to) && std::find(days.begin(), days.end(), day) == days.end()) {
        days.push_back(day);
    }
}
} // namespace

Recording::Recording() : Recording(false) {}

Recording Recording::coloured() {
    return Recording(true);
}

// Starts from the coloured recording and replaces its events and text-in lines with the given
// numbers of new ones, all placed on key frames of a single day.
Recording Recording::busy(int32_t events, int32_t textIns) {
    Recording recording(true);
    recording._events.clear();
    recording._textIns.clear();
    const Date day(2024, 3, 5);
    const auto framesOfDay = [&recording, &day](int32_t camera) {
        std::vector<const StoredFrame*> frames = recording.videoOf(camera);
        // Leaves the key frames of sections 1 and 2, since section 3 lies on another day.
        std::erase_if(frames,
                      [&day](const StoredFrame* frame) { return !frame->isKey() || frame->time.getDate() != day; });
        return frames;
    };
    for (int32_t n = 0; n < events; ++n) {
        const int32_t camera = n % kCameras;
        const std::vector<const StoredFrame*> frames = framesOfDay(camera);
        // Events go round the cameras first and move to the next key frame after each round: event
        // 0 takes camera 0's first key frame and event kCameras its second. The modulo starts over
        // when the key frames run out, so several events can share one frame.
        const StoredFrame& frame = *frames[static_cast<size_t>(n / kCameras) % frames.size()];
        recording._events.push_back({1, camera, frame.time, 0, frame.index});
    }
    const std::vector<const StoredFrame*> lines = framesOfDay(kTextInCamera);
    for (int32_t n = 0; n < textIns; ++n) {
        const StoredFrame& frame = *lines[static_cast<size_t>(n) % lines.size()];
        // Large enough for any n: "LINE " and up to ten digits make 15 characters, plus the
        // terminating zero.
        char text[16];
        std::snprintf(text, sizeof text, "LINE %04d", n);
        recording._textIns.push_back({kTextInCamera, frame.time, frame.mediaId, frame.index, text});
    }
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // The events were made camera by camera and are not in time order yet. The stable sort keeps
    // those of equal time in the order they were made.
    std::stable_sort(recording._events.begin(), recording._events.end(), byTime);
    std::stable_sort(recording._textIns.begin(), recording._textIns.end(), byTime);
    for (size_t n = 0; n < recording._events.size(); ++n) {
        // Numbered after sorting, so that ids rise with time. Until here the id is 0.
        recording._events[n].eventId = kEventIdBase + n;
    }
    return recording;
}

Recording Recording::colouredSound(const std::vector<uint8_t>& mulaw, int32_t camera,
                                   std::optional<uint32_t> sharedMask) {
    Recording recording(true);
    // An incomplete block at the end is dropped. With less than one whole block nothing is
    // replaced and the sound stays on its camera.
    const size_t frames = mulaw.size() / teststreams::kAudioFrameBytes;
    size_t n = 0;
    for (StoredFrame& sound : recording._frames) {
        if (sound.type != kAudio || frames == 0) continue;
        // n counts sound frames alone, so three blocks are dealt out as 0, 1, 2, 0 and so on
        // across all sections.
        const size_t offset = (n++ % frames) * teststreams::kAudioFrameBytes;
        sound.camera = camera;
        sound.payload.assign(mulaw.begin() + static_cast<long>(offset),
                             mulaw.begin() + static_cast<long>(offset + teststreams::kAudioFrameBytes));
        if (sharedMask) {
            // The record's value is four zero bytes; the mask itself travels in secondMask.
            appendExtension(sound.extension, kSharedAudioTag, {0, 0, 0, 0});
            sound.secondMask = *sharedMask;
        }
    }
    return recording;
}

Recording::Recording(bool coloured) {
    addSection(1, DateTime(2024, 3, 5, 10, 0, 0, 0), coloured);
    addSection(2, DateTime(2024, 3, 5, 14, 0, 0, 0), coloured);
    addSection(3, DateTime(2024, 3, 7, 9, 30, 0, 0), coloured);
    // Must come before the lines and events below, which copy index and mediaId from their frames.
    numberFrames();
    // Text-in lines on camera 1 (sections 1 and 2 only) and events at frame times of sections 1 to 3.
    const auto videoFrame = [this](uint32_t section, int32_t camera, int32_t step) -> const StoredFrame& {
        int32_t seen = 0;
        for (const StoredFrame& frame : _frames) {
            // Steps count from 0. The type, camera and section tests come first, so seen goes up
            // for matching pictures alone. If there are too few, the recording's first frame is
            // returned.
            if (frame.section == section && frame.camera == camera && frame.type == kVideo &&
                seen++ == step) {
                return frame;
            }
        }
        return _frames.front();
    };
    const struct {
        uint32_t section;
        int32_t step;
        const char* text;
    } lines[] = {{1, 2, "SALE 0001 COFFEE 2.50"},
                 {1, 5, "SALE 0002 TEA 1.80"},
                 {1, 9, "REFUND 0001 COFFEE"},
                 {2, 3, "SALE 0003 Cake 3.20"}};
    // The table is in time order already, so the lines need no sorting, unlike the events.
    for (const auto& line : lines) {
        const StoredFrame& frame = videoFrame(line.section, kTextInCamera, line.step);
        _textIns.push_back({kTextInCamera, frame.time, frame.mediaId, frame.index, line.text});
    }
    const struct {
        uint8_t kind;
        uint32_t section;
        int32_t camera;
        int32_t step;
    } events[] = {{1, 1, 0, 4}, {2, 1, 2, 8}, {8, 1, 1, 2},  {8, 1, 1, 5}, {8, 1, 1, 9},
                  {8, 2, 1, 3}, {1, 2, 3, 6}, {4, 3, 3, 10}, {16, 3, 0, 2}};
    for (const auto& event : events) {
        const StoredFrame& frame = videoFrame(event.section, event.camera, event.step);
        _events.push_back({event.kind, event.camera, frame.time, 0, frame.index});
    }
    // The table is grouped by section and kind, not by time. Events within the same second keep
    // their table order.
    std::stable_sort(_events.begin(), _events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    for (size_t n = 0; n < _events.size(); ++n) {
        _events[n].eventId = kEventIdBase + n;
    }
}

// Takes over the given sections and frames without events or text-in lines. Any index or media id
// set in the frames is overwritten. The order is kept as given, and playback expects it to follow
// time.
Recording::Recording(std::vector<Section> sections, std::vector<StoredFrame> frames)
    : _sections(std::move(sections)), _frames(std::move(frames)) {
    numberFrames();
}

void Recording::numberFrames() {
    for (size_t n = 0; n < _frames.size(); ++n) {
        // Slot 0 becomes index 1 with media id 5001. Index 0 stays free to mean no frame.
        _frames[n].index = static_cast<uint32_t>(n + 1);
        _frames[n].mediaId = kMediaIdBase + n + 1;
    }
}

void Recording::addSection(uint32_t id, const DateTime& begin, bool coloured) {
    const auto& audio = teststreams::g711();
    const size_t audioFrames = audio.size() / teststreams::kAudioFrameBytes;
    // The end is the time of the last step, computed with the same whole-second division as the
    // frame times below, so the last frames still lie inside the section.
    const DateTime end = begin.addSeconds((kFramesPerSection - 1) / kFramesPerSecond);
    _sections.push_back({id, begin, end});
    for (int32_t step = 0; step < kFramesPerSection; ++step) {
        // Whole seconds, so the steps of one second share a time; the stamp in milliseconds tells
        // them apart.
        const DateTime time = begin.addSeconds(step / kFramesPerSecond);
        const uint64_t stamp = static_cast<uint64_t>(step) * 1000 / kFramesPerSecond;
        for (int32_t camera = 0; camera < kCameras; ++camera) {
            const auto& units = coloured ? teststreams::colourH264(kCameraColours[camera]) : teststreams::h264();
            // The stream starts over from its first unit when the section has more steps than
            // units.
            const size_t unit = static_cast<size_t>(step) % units.size();
            StoredFrame video;
            video.type = kVideo;
            // The place within the group of kKeyInterval units, going back to 0 at the start of
            // each group.
            video.sequence = static_cast<uint16_t>(unit % teststreams::kKeyInterval);
            video.camera = camera;
            video.section = id;
            video.time = time;
            video.timeStamp = stamp;
            video.payload = units[unit].bytes;
            // A coloured recording names the codes the viewer's decoders know.
            video.extension = coloured ? liverecorder::codecExtension("HiSi", "3531", "h264")
                                       : liverecorder::codecExtension("Dizv", "3531", "H264");
            if (coloured) {
                appendRecord(video.extension, kTitleTag, "Camera " + std::to_string(camera + 1));
                // Position records go on camera 0's key pictures alone, behind the title record.
                if (camera == 0 && video.isKey()) appendRecord(video.extension, kGpsTag, kGpsSentence);
            }
            _frames.push_back(std::move(video));
            // Sound and data exist for camera 0 only. Within a step they are stored behind its
            // picture and before the pictures of the other cameras.
            if (camera != 0) {
                continue;
            }
            StoredFrame sound;
            sound.type = kAudio;
            sound.camera = 0;
            sound.section = id;
            sound.time = time;
            sound.timeStamp = stamp;
            const size_t offset = (static_cast<size_t>(step) % audioFrames) * teststreams::kAudioFrameBytes;
            sound.payload.assign(audio.begin() + static_cast<long>(offset),
                                 audio.begin() + static_cast<long>(offset + teststreams::kAudioFrameBytes));
            sound.extension = coloured ? liverecorder::codecExtension("HiSi", "3511", "g711", "pcmu")
                                       : liverecorder::codecExtension("Dizv", "3531", "G711");
            _frames.push_back(std::move(sound));
            // Steps 0, 4, 8 and so on add a data frame, filled with the low byte of the step
            // unless the recording is coloured.
            if (step % 4 == 0) {
                StoredFrame data;
                data.type = kData;
                data.camera = 0;
                data.section = id;
                data.time = time;
                data.timeStamp = stamp;
                data.payload.assign(kDataBytes, static_cast<uint8_t>(step));
                if (coloured) {
                    std::fill(data.payload.begin(), data.payload.end(), 0);
                    // The sentence is copied without its terminating zero, which the zero fill
                    // supplies. Its 34 characters from offset 12 end well within the 128 bytes.
                    std::copy(std::begin(kDataSentence), std::end(kDataSentence) - 1,
                              data.payload.begin() + kDataTextOffset);
                }
                _frames.push_back(std::move(data));
            }
        }
    }
}

const StoredFrame* Recording::frameAt(uint32_t index) const {
    // Index 0 and indexes past the last frame give null, which callers use to tell that there is
    // no such frame.
    return index >= 1 && index <= _frames.size() ? &_frames[index - 1] : nullptr;
}

const StoredFrame* Recording::frameWithMediaId(uint64_t mediaId) const {
    // The reverse of numberFrames: media id 5003 leads to index 3.
    return mediaId > kMediaIdBase ? frameAt(static_cast<uint32_t>(mediaId - kMediaIdBase)) : nullptr;
}

std::vector<const StoredFrame*> Recording::videoOf(int32_t camera) const {
    std::vector<const StoredFrame*> video;
    for (const StoredFrame& frame : _frames) {
        if (frame.type == kVideo && frame.camera == camera) {
            video.push_back(&frame);
        }
    }
    return video;
}

std::vector<Date> Recording::recordedDays(const Date& from, const Date& to) const {
    std::vector<Date> days;
    for (const Section& section : _sections) {
        // The day on which a section begins is the one that counts. The built-in recording yields
        // 5 and 7 March 2024, with sections 1 and 2 sharing the first.
        addDay(days, section.begin.getDate(), from, to);
    }
    return days;
}

std::vector<Date> Recording::eventDays(const Date& from, const Date& to, bool textIn) const {
    std::vector<Date> days;
    // For the built-in recording the text-in lines give 5 March 2024 alone, while the events give
    // 5 and 7 March.
    if (textIn) {
        for (const TextInLine& line : _textIns) {
            addDay(days, line.time.getDate(), from, to);
        }
    } else {
        for (const Event& event : _events) {
            addDay(days, event.time.getDate(), from, to);
        }
    }
    return days;
}

std::vector<const Event*> Recording::findEvents(const DateTime& from, const DateTime& to, uint32_t channels,
                                                uint32_t kinds) const {
    std::vector<const Event*> found;
    for (const Event& event : _events) {
        // kinds is a mask and the built-in kinds are single bits, so 9 finds events of kinds 1 and
        // 8. The result keeps the order of _events.
        if (within(event.time, from, to) && (channels >> event.camera & 1u) && (kinds & event.kind)) {
            found.push_back(&event);
        }
    }
    return found;
}

std::vector<const TextInLine*> Recording::findTextIns(const DateTime& from, const DateTime& to,
                                                      const std::vector<std::string>& texts,
                                                      bool ignoreCase) const {
    std::vector<const TextInLine*> found;
    for (const TextInLine& line : _textIns) {
        if (!within(line.time, from, to)) {
            continue;
        }
        const std::string haystack = ignoreCase ? lowered(line.text) : line.text;
        // An empty list of texts matches all lines in the range; otherwise one text found anywhere
        // in the line is enough. In the built-in recording "coffee" finds two lines when case is
        // ignored and none when it is not.
        const bool matches =
            texts.empty() || std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return haystack.find(ignoreCase ? lowered(text) : text) != std::string::npos;
            });
        if (matches) {
            found.push_back(&line);
        }
    }
    return found;
}

} // namespace playbackrecording

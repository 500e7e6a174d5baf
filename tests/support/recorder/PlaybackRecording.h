#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basekit/DateTime.h"

// What the simulated playback recorder holds: recorded sections of cameras 0 to 3 made of the H.264 test
// stream (camera 0 also with G.711 audio and data records), text-in lines on camera 1 and events, all at
// fixed times, and the searches over them. Frames are kept in recorded order (time, then camera); a
// frame's place in that order, from 1, is the second word of its position.
namespace playbackrecording {

constexpr int32_t kCameras = 4;
constexpr int32_t kTextInCamera = 1;
constexpr uint16_t kVideo = 0;
constexpr uint16_t kAudio = 1;
constexpr uint16_t kData = 4;

struct Section {
    uint32_t id;
    DateTime begin;
    DateTime end;
};

struct StoredFrame {
    uint16_t type = kVideo;
    uint16_t sequence = 0; // place in its group of pictures; 0 for a key frame
    int32_t camera = 0;
    uint32_t section = 0;
    uint64_t mediaId = 0;
    uint32_t index = 0; // place in recorded order, from 1
    DateTime time;
    uint64_t timeStamp = 0;
    // Header fields of video (an audio frame's rate comes from the client).
    uint16_t width = 64;
    uint16_t height = 48;
    uint32_t timeScale = 1000;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> extension;
    // The cameras a shared sound belongs to (the header's second mask).
    uint32_t secondMask = 0;
    // The media packet's flag: false asks the viewer not to show the frame.
    bool shown = true;
    bool isKey() const { return type == kVideo && sequence == 0; }
};

struct TextInLine {
    int32_t camera = kTextInCamera;
    DateTime time;
    uint64_t mediaId = 0;
    uint32_t frameIndex = 0; // the video frame of its camera recorded with it
    std::string text;
};

struct Event {
    uint8_t kind = 1; // one bit of the event kinds: 1 motion, 2 sensor, 4 video loss, 8 text-in, ...
    int32_t camera = 0;
    DateTime time;
    uint64_t eventId = 0;
    uint32_t frameIndex = 0; // the video frame of its camera at its time
};

// Appends a record of the tag to a big-endian extension area and counts it in the area's head.
void appendExtension(std::vector<uint8_t>& extension, uint16_t tag, const std::vector<uint8_t>& value);

class Recording {
public:
    // Video frames per camera and section: four groups of pictures of the test stream.
    static constexpr int32_t kFramesPerSection = 12;
    // Two frames a second.
    static constexpr int32_t kFramesPerSecond = 2;

    // The flat colour (0xRRGGBB) of each camera's pictures in a coloured recording.
    static constexpr uint32_t kCameraColours[kCameras] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

    // Sections 1 (2024-03-05 10:00:00), 2 (2024-03-05 14:00:00) and 3 (2024-03-07 09:30:00).
    Recording();
    // The same sections, text-in lines and events with a flat colour per camera: every picture carries
    // its camera's title ("Camera 1" to "Camera 4", tag 1), camera 0's key frames a GPS sentence (tag 6),
    // and camera 0's data frames a GPS sentence as their text.
    static Recording coloured();
    // The coloured recording whose sound frames, 20 ms each in turn from the start of mulaw (G.711 mu-law),
    // belong to the camera; with a shared mask they carry tag 4 and the mask as their second mask.
    static Recording colouredSound(const std::vector<uint8_t>& mulaw, int32_t camera,
                                   std::optional<uint32_t> sharedMask);
    // The coloured recording with `events` motion events and `textIns` text-in lines on 5 March in place of
    // its own, for paging: event n on camera n % 4 and line n "LINE n" (four digits), each at the key frames
    // of its camera in turn, so that a jump to any of them shows a picture.
    static Recording busy(int32_t events, int32_t textIns);
    // A recording of the test's own: the sections and their frames in recorded order (places and media ids
    // are given here), without text-in lines or events.
    Recording(std::vector<Section> sections, std::vector<StoredFrame> frames);

    const std::vector<Section>& sections() const { return _sections; }
    const std::vector<StoredFrame>& frames() const { return _frames; }
    const std::vector<TextInLine>& textIns() const { return _textIns; }
    const std::vector<Event>& events() const { return _events; }
    // The frame whose place is index (from 1); null outside.
    const StoredFrame* frameAt(uint32_t index) const;
    const StoredFrame* frameWithMediaId(uint64_t mediaId) const;
    // The video frames of a camera in recorded order.
    std::vector<const StoredFrame*> videoOf(int32_t camera) const;

    // Days with a section, with an event (textIn false) or with text-in (textIn true), within [from, to].
    std::vector<Date> recordedDays(const Date& from, const Date& to) const;
    std::vector<Date> eventDays(const Date& from, const Date& to, bool textIn) const;
    // Events of the kinds and channels within the interval, in time order.
    std::vector<const Event*> findEvents(const DateTime& from, const DateTime& to, uint32_t channels,
                                         uint32_t kinds) const;
    // Text-in lines within the interval that contain one of the texts.
    std::vector<const TextInLine*> findTextIns(const DateTime& from, const DateTime& to,
                                               const std::vector<std::string>& texts, bool ignoreCase) const;

private:
    explicit Recording(bool coloured);
    void addSection(uint32_t id, const DateTime& begin, bool coloured);
    void numberFrames();

    std::vector<Section> _sections;
    std::vector<StoredFrame> _frames;
    std::vector<TextInLine> _textIns;
    std::vector<Event> _events;
};

} // namespace playbackrecording

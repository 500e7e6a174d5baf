/*
 * Streams pictures and sound to the logged-in connections of a simulated recorder from a thread of
 * its own. Mask packets from a client reach onPacket, which records per connection which cameras
 * are wanted; each round of the thread reads that record in feed and sends one picture per wanted
 * camera. Other packets go to the plain live handler. The thread, the handler and the mask queries
 * share _streams, so they touch it under _mutex.
 */
#include "support/recorder/LiveStreamer.h"

#include "protocol/Packet.h"
#include "protocol/live/LivePacketType.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/TestStreams.h"

namespace {
constexpr auto kPictureInterval = std::chrono::milliseconds(40);
} // namespace

LiveStreamer::LiveStreamer(RecorderSimulator& recorder, Options options)
    : _recorder(recorder), _options(std::move(options)) {
    if (!_options.colour) _options.colour = [](int32_t) { return 0x808080u; };
    // Made before the first connection, so that no picture waits for the encoder.
    if (!_options.units) {
        for (int32_t camera = 0; camera < 32; ++camera) teststreams::colourH264(_options.colour(camera));
    }
    const RecorderConnection::PacketHandler answers = liverecorder::handler();
    _recorder.setPacketHandler([this, answers](RecorderConnection& connection, Packet& packet) {
        if (packet.type() == LIVE_MESSAGE_VIDEO_MASK || packet.type() == LIVE_MESSAGE_AUDIO_MASK) {
            onPacket(connection, packet);
        } else {
            answers(connection, packet);
        }
    });
    _thread = std::thread([this] { run(); });
}

// The thread is joined before members go, and the handler is replaced because the installed one
// captures this object.
LiveStreamer::~LiveStreamer() {
    _stop = true;
    _thread.join();
    _recorder.setPacketHandler(liverecorder::handler());
}

void LiveStreamer::onPacket(RecorderConnection& connection, Packet& packet) {
    packet.prepareBody();
    if (packet.remaining() < 4) return;
    const auto mask = static_cast<uint32_t>(packet.getInt());
    std::lock_guard<std::mutex> guard(_mutex);
    Stream& stream = _streams[&connection];
    if (packet.type() == LIVE_MESSAGE_VIDEO_MASK) {
        // A camera that joins starts at its first frame again.
        for (int32_t camera = 0; camera < 32; ++camera) {
            // Picks the bits that are new: going from cameras 0 and 1 to 1 and 2 resets camera 2
            // alone, while camera 1 runs on. Camera 0 keeps its entry and starts afresh when it
            // joins again.
            if ((mask & ~stream.videoMask) & (1u << camera)) stream.frames[camera] = _options.firstFrame;
        }
        stream.videoMask = mask;
    } else {
        stream.audioMask = mask;
    }
    _changed.notify_all();
}

// The timeout is used twice, for finding the connection and then for the mask. The mask must match
// exactly, not just contain the wanted cameras.
bool LiveStreamer::waitForVideoMask(size_t connection, uint32_t mask, std::chrono::milliseconds timeout) {
    RecorderConnection* peer = _recorder.connection(connection, timeout);
    if (!peer) return false;
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _streams[peer].videoMask == mask; });
}

uint32_t LiveStreamer::videoMask(size_t connection) {
    RecorderConnection* peer = _recorder.connection(connection, std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> guard(_mutex);
    return peer ? _streams[peer].videoMask : 0;
}

uint32_t LiveStreamer::audioMask(size_t connection) {
    RecorderConnection* peer = _recorder.connection(connection, std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> guard(_mutex);
    return peer ? _streams[peer].audioMask : 0;
}

void LiveStreamer::run() {
    auto next = std::chrono::steady_clock::now();
    while (!_stop) {
        if (!_silent) {
            const size_t count = _recorder.connectionCount();
            for (size_t i = 0; i < count; ++i) {
                RecorderConnection* connection = _recorder.connection(i, std::chrono::milliseconds(0));
                if (connection && connection->loggedIn() && !connection->isClosed()) feed(*connection);
            }
        }
        if (_options.paced || _silent) {
            // Counting from the last due time rather than from now keeps the rate at 40 ms per
            // round, whatever the sending takes.
            next += kPictureInterval;
            std::this_thread::sleep_until(next);
        } else {
            // Keeps the due time current, so that a later change to silent does not start with a
            // backlog of missed rounds.
            next = std::chrono::steady_clock::now();
            std::this_thread::yield();
        }
    }
}

void LiveStreamer::feed(RecorderConnection& connection) {
    // A copy made under the lock, so that media is sent without holding up mask changes.
    Stream stream;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        Stream& kept = _streams[&connection];
        if (_options.titledCameras > 0 && !kept.titled) {
            // Set before sending, so the camera info goes out once per connection, ahead of its
            // first media.
            kept.titled = true;
            liverecorder::sendPacket(connection, LIVE_MESSAGE_CAMERA_INFO,
                                     WireBytes().u8(1).append(liverecorder::cameraInfo(_options.titledCameras, _options.ptzCameras)));
        }
        stream = kept;
        // Advances the kept counters after the copy: the copy holds the frames to send now, the
        // kept record those of the next round.
        for (auto& [camera, frame] : kept.frames) {
            if (stream.videoMask & (1u << camera)) ++frame;
        }
        // Two sound frames of 20 ms fill one picture interval of 40 ms. The counter is shared by
        // all cameras of the connection.
        if (stream.audioMask != 0) kept.soundFrames += 2;
    }
    for (const auto& [camera, frame] : stream.frames) {
        // Cameras that have left the mask still have an entry in frames.
        if ((stream.videoMask & (1u << camera)) == 0) continue;
        const auto& units = _options.units ? *_options.units : teststreams::colourH264(_options.colour(camera));
        liverecorder::Media media = liverecorder::videoMedia(camera, units, frame, _options.stampStep);
        media.width = _options.width;
        media.height = _options.height;
        // Leaves out the picture at this place in each group of pictures. Its number is used up
        // all the same, so the client sees a hole in the media ids; 0 means no gap.
        if (_options.gapAt != 0 && media.sequence == _options.gapAt) continue;
        liverecorder::sendMedia(connection, media);
        ++_sentPictures;
    }
    for (int32_t camera = 0; camera < 32; ++camera) {
        if ((stream.audioMask & (1u << camera)) == 0) continue;
        for (uint64_t n = 0; n < 2; ++n) liverecorder::sendMedia(connection, liverecorder::audioMedia(camera, stream.soundFrames + n));
    }
}

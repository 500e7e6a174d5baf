/*
 * Builds the movie box from the header and the registered tracks, in memory, and writes it in one
 * go. Tracks are held by pointer and must outlive their registration.
 */
#include "backup/MovieBox.h"

#include <algorithm>

#include "basekit/File.h"

void MovieBox::addTrack(AVCVideoTrackMP4& track) {
    _tracks.push_back(&track);
    track.setTrackId(static_cast<uint32_t>(_tracks.size()));
}

// Grows with the tracks' boxes, so a running backup has to ask again for each frame.
uint64_t MovieBox::sizeEstimate() const {
    uint64_t size = _header.totalSize() + 4;
    for (const AVCVideoTrackMP4* track : _tracks) {
        size += track->trackBox().totalSize();
    }
    return size;
}

void MovieBox::write(File& file) {
    _header.nextTrackId = static_cast<uint32_t>(_tracks.size() + 1);
    uint64_t duration = 0;
    ContainerBox movie("moov");
    movie.add(&_header);
    for (const AVCVideoTrackMP4* track : _tracks) {
        duration = std::max(duration, track->duration());
        movie.add(&track->trackBox());
    }
    // Must be set before movie.write, which reads _header through the pointer added above. The
    // longest track gives the duration.
    _header.times.duration = static_cast<uint32_t>(duration);
    BoxSink sink;
    movie.write(sink);
    file.write(sink.bytes.data(), static_cast<uint32_t>(sink.bytes.size()));
}

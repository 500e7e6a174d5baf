#pragma once

#include <cstdint>
#include <vector>

#include "backup/AVCVideoTrackMP4.h"
#include "backup/Mp4HeaderBoxes.h"

class File;

// The "moov" box: the movie header and the tracks, written after the media data.
class MovieBox {
public:
    void resetTracks() { _tracks.clear(); }
    // The track gets the next track number, from 1.
    void addTrack(AVCVideoTrackMP4& track);
    void setCreationTime(uint32_t time) { _header.times.creationTime = time; }
    void setModificationTime(uint32_t time) { _header.times.modificationTime = time; }
    void setTimeScale(uint32_t scale) { _header.times.timeScale = scale; }
    // The movie header and the tracks as they stand, plus 4.
    uint64_t sizeEstimate() const;
    void write(File& file);

private:
    MovieHeaderBox _header;
    std::vector<AVCVideoTrackMP4*> _tracks;
};

#pragma once

#include <cstdint>
#include <vector>

#include "backup/BoxMP4.h"
#include "backup/Mp4HeaderBoxes.h"
#include "backup/Mp4SampleTables.h"
#include "backup/Mp4SampleTiming.h"
#include "codec/NalUnits.h"

class File;
class MediaDataBox;

// The values of one sample of a video track.
struct SampleValues {
    uint64_t timeStamp = 0;
    uint32_t timeScale = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// An H.264 video track: each frame's slices become one sample (one chunk) in the media data, its
// parameter sets the sample descriptions, its time stamps the durations; the "trak" box is written at the
// end.
class AVCVideoTrackMP4 {
public:
    AVCVideoTrackMP4();
    AVCVideoTrackMP4(const AVCVideoTrackMP4&) = delete;
    AVCVideoTrackMP4& operator=(const AVCVideoTrackMP4&) = delete;

    // Empties the tables and entries and makes a fresh "avc1" entry.
    void reset();
    void setTrackId(uint32_t id) { _header.trackId = id; }
    void setTimes(uint32_t creation, uint32_t modification);
    // Writes the slices of the units as one sample; false, with nothing written, when they hold none.
    bool writeSample(File& file, MediaDataBox& mediaData, const SampleValues& values,
                     const std::vector<NalUnit>& units);
    void setSize(uint32_t width, uint32_t height);
    // A vertical scale of the whole number (2: the pictures are shown twice their height).
    void setVerticalScale(uint32_t whole);
    // Closes the timing: the last sample's entry and the durations.
    void finishTiming();

    uint32_t timeScale() const { return _timing.mediaTimeScale(); }
    uint64_t duration() const { return _timing.duration(); }
    uint32_t sampleCount() const { return static_cast<uint32_t>(_sizes.sizes.size()); }
    const BoxMP4& trackBox() const { return _track; }
    const SampleDescriptionBox& descriptions() const { return _descriptions; }
    const TimeToSampleBox& timeToSample() const { return _timeToSample; }
    const SampleToChunkBox& sampleToChunk() const { return _sampleToChunk; }
    const SyncSampleBox& syncSamples() const { return _syncSamples; }

private:
    void addSequenceSet(const NalUnit& unit);
    void addPictureSet(const NalUnit& unit);
    void appendEntry();

    ContainerBox _track{"trak"};
    TrackHeaderBox _header;
    ContainerBox _media{"mdia"};
    MediaHeaderBox _mediaHeader;
    HandlerBox _handler{"vide"};
    ContainerBox _information{"minf"};
    VideoMediaHeaderBox _videoHeader;
    DataInformationBox _dataInformation;
    ContainerBox _sampleTable{"stbl"};
    SampleDescriptionBox _descriptions;
    TimeToSampleBox _timeToSample{"stts"};
    SyncSampleBox _syncSamples{"stss"};
    SampleToChunkBox _sampleToChunk{"stsc"};
    SampleSizeBox _sizes;
    ChunkOffsetBox _offsets{"co64"};
    Mp4SampleTiming _timing;
};

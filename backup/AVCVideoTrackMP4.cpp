/*
 * Builds the box tree of an H.264 track while its samples go to the media data. For each frame,
 * writeSample sorts the units: parameter sets update the sample descriptions, slices are written
 * as one chunk, and the tables gain that chunk's offset, size and timing. The sample number comes
 * from the size table, so the size is entered after the steps that number the current sample.
 * finishTiming comes after the last sample and fills in the durations.
 */
#include "backup/AVCVideoTrackMP4.h"

#include "backup/MediaDataBox.h"
#include "basekit/DebugOutput.h"

namespace {
constexpr int kSlice = 1;
constexpr int kIdrSlice = 5;
constexpr int kSei = 6;
constexpr int kSequenceSet = 7;
constexpr int kPictureSet = 8;
// In H.264 the unit's header byte is followed by profile, constraint flags and level: four bytes.
constexpr size_t kShortestSequenceSet = 4;

// The low five bits of the first byte give the type: 0x67 gives 7, 0x65 gives 5. The unit must not
// be empty, which writeSample checks first.
int unitType(const NalUnit& unit) {
    const int type = unit.data[0] & 0x1F;
    if (type >= 13 && type <= 23) {
        return 13;
    }
    return type > 23 ? 0 : type;
}

bool sameSet(const ParameterSet& set, const NalUnit& unit) {
    return set.size() == unit.size && std::equal(set.begin(), set.end(), unit.data);
}
} // namespace

// The boxes are linked by address to members of this object, so a copy could not share the tree.
AVCVideoTrackMP4::AVCVideoTrackMP4() {
    _track.add(&_header);
    _track.add(&_media);
    _media.add(&_mediaHeader);
    _media.add(&_handler);
    _media.add(&_information);
    _information.add(&_videoHeader);
    _information.add(&_dataInformation);
    _information.add(&_sampleTable);
    _sampleTable.add(&_descriptions);
    _sampleTable.add(&_timeToSample);
    _sampleTable.add(&_syncSamples);
    _sampleTable.add(&_sampleToChunk);
    _sampleTable.add(&_sizes);
    _sampleTable.add(&_offsets);
    reset();
}

// Leaves one empty description, so entries.back() is valid from here on. Track id, creation and
// modification times are kept.
void AVCVideoTrackMP4::reset() {
    _descriptions.entries.clear();
    appendEntry();
    _timeToSample.entries.clear();
    _syncSamples.entries.clear();
    _sampleToChunk.entries.clear();
    _sizes.sizes.clear();
    _offsets.entries.clear();
    _timing.reset();
    _header.matrix = kIdentityMatrix;
    _header.width = 0;
    _header.height = 0;
    _header.times.duration = 0;
    _mediaHeader.times.duration = 0;
}

void AVCVideoTrackMP4::appendEntry() {
    _descriptions.entries.push_back(std::make_unique<AVCVisualSampleEntry>());
}

void AVCVideoTrackMP4::setTimes(uint32_t creation, uint32_t modification) {
    _header.times.creationTime = creation;
    _header.times.modificationTime = modification;
    _mediaHeader.times.creationTime = creation;
    _mediaHeader.times.modificationTime = modification;
}

void AVCVideoTrackMP4::addSequenceSet(const NalUnit& unit) {
    if (unit.size < kShortestSequenceSet) {
        debugPrintln("AVCVideoTrackMP4: a sequence parameter set of %u bytes left out", unit.size);
        return;
    }
    AVCConfigurationBox& current = _descriptions.entries.back()->configuration;
    const auto entryCount = static_cast<uint32_t>(_descriptions.entries.size());
    if (current.sequenceSets.empty()) {
        current.sequenceSets.emplace_back(unit.data, unit.data + unit.size);
        // One sample is one chunk, so the next chunk's number is sampleCount() + 1. The first
        // description applies from chunk 1.
        _sampleToChunk.entries.push_back({entryCount == 1 ? 1u : sampleCount() + 1u, 1, entryCount});
        return;
    }
    if (sameSet(current.sequenceSets.front(), unit)) {
        return;
    }
    // An entry holds a single sequence set, so a different one opens a new entry. If it arrives
    // after 100 samples while one entry exists, the mapping is {101, 1, 2}: from chunk 101, one
    // sample per chunk, description 2.
    appendEntry();
    _descriptions.entries.back()->configuration.sequenceSets.emplace_back(unit.data, unit.data + unit.size);
    _sampleToChunk.entries.push_back({sampleCount() + 1u, 1, entryCount + 1});
}

void AVCVideoTrackMP4::addPictureSet(const NalUnit& unit) {
    AVCConfigurationBox* current = &_descriptions.entries.back()->configuration;
    if (!current->pictureSets.empty() && sameSet(current->pictureSets.front(), unit)) {
        return;
    }
    if (current->pictureSets.size() >= AVCConfigurationBox::kMaxPictureSets) {
        appendEntry();
        current = &_descriptions.entries.back()->configuration;
    }
    current->pictureSets.emplace_back(unit.data, unit.data + unit.size);
}

bool AVCVideoTrackMP4::writeSample(File& file, MediaDataBox& mediaData, const SampleValues& values,
                                   const std::vector<NalUnit>& units) {
    std::vector<NalUnit> slices;
    for (const NalUnit& unit : units) {
        if (unit.size == 0) {
            continue;
        }
        switch (unitType(unit)) {
        case kSlice:
        case kIdrSlice:
            slices.push_back(unit);
            break;
        case kSei:
            break;
        case kSequenceSet:
            addSequenceSet(unit);
            break;
        case kPictureSet:
            addPictureSet(unit);
            break;
        default:
            debugPrintln("Unknown NAL type: %d", unitType(unit));
        }
    }
    // Parameter sets from a frame without slices have been taken over by now and serve later
    // samples.
    if (slices.empty()) {
        return false;
    }
    // Sync samples are numbered from 1, and this sample's size is not entered yet, hence the + 1.
    if (unitType(slices.front()) == kIdrSlice) {
        _syncSamples.entries.push_back({sampleCount() + 1u});
    }
    _timing.addSample(values.timeStamp, values.timeScale, _timeToSample);
    const uint64_t offset = mediaData.writeUnits(file, slices);
    _offsets.entries.push_back({offset});
    uint32_t size = 0;
    for (const NalUnit& slice : slices) {
        // Each slice counts four bytes beyond its own size, for its length field: slices of 1000
        // and 500 bytes make a sample of 1508.
        size += slice.size + 4;
    }
    _sizes.sizes.push_back(size);
    _descriptions.entries.back()->setSize(values.width, values.height);
    return true;
}

void AVCVideoTrackMP4::setSize(uint32_t width, uint32_t height) {
    _header.width = width;
    _header.height = height;
}

void AVCVideoTrackMP4::setVerticalScale(uint32_t whole) {
    // Element 4 is the matrix's vertical factor; reset restores the identity.
    _header.matrix[4] = fixedPoint16(whole);
}

void AVCVideoTrackMP4::finishTiming() {
    _timing.finish(_timeToSample);
    const uint64_t duration = _timing.duration();
    const uint32_t scale = _timing.mediaTimeScale();
    // Without a time scale the seconds are 0, which avoids a division by zero. A duration of
    // 8100000 at scale 90000 gives 90 seconds, printed as 00:01:30.
    const uint32_t seconds = scale ? static_cast<uint32_t>(duration / scale) : 0;
    debugPrintln("DURATION: %u(00:%02d:%02d)", seconds, static_cast<int32_t>(seconds / 60),
                 static_cast<int32_t>(seconds % 60));
    _header.times.duration = static_cast<uint32_t>(duration);
    _mediaHeader.times.duration = static_cast<uint32_t>(duration);
    _mediaHeader.times.timeScale = scale;
}

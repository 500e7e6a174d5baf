#pragma once

#include <cstdint>

class Buffer;
class DataElement;
class MediaElement;
class MediaFrame;
class TextInElement;
class TextInFrame;

// How a backup's frames become the media elements a recorder stores: media as they come, text-in and
// data as media elements of types 3 and 4 that the recorder turns back into their records.
namespace storagebackup {

constexpr uint32_t kDataPayloadSize = 96;
// The payload length a carried data record announces; the bytes past the 96 are zero.
constexpr uint32_t kCarriedDataLength = 128;
constexpr uint32_t kStagingSize = 1024;

// The frame's header as the frame writes it, its payload and extension behind.
void readMedia(const MediaFrame& frame, MediaElement& element);
// Whether the element's own time stamps are its time: a time scale above 100.
bool usesOwnClock(const MediaElement& element);

void readTextIn(const TextInFrame& frame, TextInElement& record);
// A media element of type 3 whose payload is the record's 64-byte text.
void carryTextIn(const TextInElement& record, MediaElement& element);

// The data record of a data frame; false when its payload is shorter than a record's 96 bytes.
bool readData(const MediaFrame& frame, DataElement& record);
// A media element of type 4 whose payload is the record built in the staging buffer (kStagingSize bytes).
void carryData(const DataElement& record, Buffer& staging, MediaElement& element);

} // namespace storagebackup

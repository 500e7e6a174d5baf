#pragma once

#include <cstdint>
#include <string>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/ISerializable.h"
#include "codec/CodecInfo.h"

class Buffer;

// Kinds of media a frame carries (header field 0).
enum MediaType : uint16_t {
    VideoMedia = 0,
    AudioMedia = 1,
    TextInMedia = 3,
    DataMedia = 4,
};

// Tags of the records in a frame's extension area.
enum ExtensionTag : uint16_t {
    CameraTitleTag = 1,
    CodecInfoTag = 2,
    SharedAudioTag = 4,
    GpsSentenceTag = 6,
    CovertTag = 9,
    PictureFormatTag = 10,
    StreamConfigTag = 11,
    AspectCodeTag = 12,
};

// One unit of media with its 64-byte header. The payload and the extension area that follows it stay in
// the caller's memory (a packet or a queued record), which must outlive the frame.
class MediaFrame : public ISerializable {
public:
    static constexpr int32_t HeaderSize = 64;

    MediaFrame() = default;
    MediaFrame(const MediaFrame& other) = default;
    MediaFrame& operator=(const MediaFrame& other) = default;
    ~MediaFrame() override = default;

    // 64 + payload length + extension length.
    int32_t getSerializedSize() const override;
    // Reads the header at offset; payload and data pointer are left alone.
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    // Reads the header at the position and moves past its 64 bytes.
    void deserialize(Buffer& buffer) override;
    // Frames are written whole, never in place: does nothing.
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;
    virtual DateTime dateTime() const { return _dateTime; }
    virtual int32_t headerSize() const { return HeaderSize; }
    // Payload length + extension length.
    virtual uint32_t dataSize() const { return _payloadLength + _extensionLength; }
    virtual BitMask32 channelMask() const { return _channelMask; }
    virtual uint64_t mediaID() const { return _mediaID; }
    // Writes the 64 header bytes at the position, the reserved bytes as zeros.
    virtual void serializeHeader(Buffer& buffer) const;
    // Writes count bytes of the frame's data, from offset bytes after its start, at the position.
    virtual void serializeData(Buffer& buffer, uint32_t offset, uint32_t count) const;

    uint16_t mediaType() const { return _mediaType; }
    void setMediaType(uint16_t type) { _mediaType = type; }
    uint16_t sequence() const { return _sequence; }
    void setSequence(uint16_t sequence) { _sequence = sequence; }
    // Sequence 0 starts a group of pictures.
    bool isKeyFrame() const { return _sequence == 0; }
    uint32_t streamID() const { return _streamID; }
    void setStreamID(uint32_t id) { _streamID = id; }
    void setChannelMask(BitMask32 mask) { _channelMask = mask; }
    // The camera whose bit is the only one set in the channel mask, else -1.
    int32_t channel() const;
    uint32_t payloadSize() const { return _payloadLength; }
    void setPayloadLength(uint32_t length) { _payloadLength = length; }
    void setMediaID(uint64_t id) { _mediaID = id; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    uint16_t width() const { return _width; }
    void setWidth(uint16_t width) { _width = width; }
    uint16_t height() const { return _height; }
    void setHeight(uint16_t height) { _height = height; }
    uint32_t timeScale() const { return _timeScale; }
    void setTimeScale(uint32_t scale) { _timeScale = scale; }
    uint64_t timeStamp() const { return _timeStamp; }
    void setTimeStamp(uint64_t stamp) { _timeStamp = stamp; }
    BitMask32 secondMask() const { return _secondMask; }
    void setSecondMask(BitMask32 mask) { _secondMask = mask; }
    uint32_t extensionLength() const { return _extensionLength; }
    void setExtensionLength(uint32_t length) { _extensionLength = length; }
    uint8_t aspectX() const { return _aspectX; }
    void setAspectX(uint8_t value) { _aspectX = value; }
    uint8_t aspectY() const { return _aspectY; }
    void setAspectY(uint8_t value) { _aspectY = value; }
    uint8_t byte58() const { return _byte58; }
    void setByte58(uint8_t value) { _byte58 = value; }
    // The first payload byte; the extension area follows the payload.
    const uint8_t* payload() const { return _data; }
    void setData(const uint8_t* data) { _data = data; }

    // The first record with the tag: its value length and a pointer to the value (null for length 0).
    // False, with length 0 and a null pointer, when there is no extension or no such record.
    bool findExtension(uint16_t tag, uint16_t& length, const uint8_t*& value) const;
    bool hasExtension(uint16_t tag) const;
    // The codec codes of tag 2; false, out untouched, when absent or shorter than 20 bytes.
    bool codecInfo(CodecInfo& out) const;
    // The four bytes of tag 10 as a four-character code; out untouched when absent.
    void getFormatCode(uint32_t& out) const;
    // Texts of tags 1, 6 and 11, each up to its terminating zero within the record; empty when absent.
    std::string cameraTitle() const;
    std::string extensionText6() const;
    std::string streamConfig() const;

private:
    std::string extensionText(uint16_t tag) const;

    uint16_t _mediaType = 0;
    uint16_t _sequence = 0;
    uint32_t _streamID = 0;
    BitMask32 _channelMask{0};
    BitMask32 _secondMask{0};
    uint32_t _payloadLength = 0;
    uint64_t _mediaID = 0;
    DateTime _dateTime;
    uint16_t _width = 0;
    uint16_t _height = 0;
    uint32_t _timeScale = 0;
    uint64_t _timeStamp = 0;
    uint32_t _extensionLength = 0;
    uint8_t _aspectX = 0;
    uint8_t _aspectY = 0;
    uint8_t _byte58 = 0;
    const uint8_t* _data = nullptr;
};

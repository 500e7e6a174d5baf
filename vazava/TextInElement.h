/*
 * Defines the text-in record that TextInTrack stores and links into sections. The whole record
 * counts as header, with the text inside it, so there is no payload to write.
 * Storage::writeTextIn() sets its IDs, and the track sets the back link before writing.
 */
#pragma once

#include <cstdint>

#include "protocol/util/PagePosition.h"
#include "vazava/TimelineLinkedElement.h"

// A stored text-in record (128 bytes) with a 63-character text.
class TextInElement : public TimelineLinkedElement {
public:
    // Must equal what writeRecord() puts out, because deserialize() advances by this amount.
    static constexpr uint32_t RecordSize = 128;
    static constexpr uint32_t TextSize = 64;

    // A type other than 0 keeps these elements out of the recording table in Storage's default
    // timeline writing.
    TextInElement() { _mediaType = 3; }

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }

    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    bool hasMask() const override { return false; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}

    uint32_t sectionID() const { return _sectionID; }
    void setSectionID(uint32_t id) { _sectionID = id; }
    const PagePosition& backLink() const { return _backLink; }
    void setBackLink(const PagePosition& link) { _backLink = link; }
    const BitMask32& flags() const { return _flags; }
    // Sets or clears flag bit (n mod 32).
    void setFlag(uint32_t bit, bool value);
    bool hasFlag(uint32_t bit) const { return _flags.test(static_cast<int32_t>(bit)); }
    const char* text() const { return _text; }
    // At most 63 characters.
    void setText(const char* text);

private:
    uint32_t _sectionID = 0;
    // Leads to the first record of the section or, from that first record, to the stop record
    // before it. Number 0 means there is nothing earlier.
    PagePosition _backLink;
    BitMask32 _flags{0};
    char _text[TextSize] = {};
};

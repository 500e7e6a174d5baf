/*
 * Declares a fixed-size timeline record that adds a section, vehicle state, sensor values, text
 * and a data word to the fields of its base class. The record counts wholly as header: its payload
 * size is 0 and writePayload does nothing. The setters change memory only; the bytes are produced
 * by writeRecord, which the serialize methods use.
 */
#pragma once

#include <cstdint>

#include "vazava/TimelineLinkedElement.h"

// A stored data record (128 bytes) with its G-sensor values and an 83-character text.
class DataElement : public TimelineLinkedElement {
public:
    static constexpr uint32_t RecordSize = 128;
    // Includes the terminator, and all 84 bytes are stored whatever the text's length. A change
    // here also shifts the data word's offset and RecordSize.
    static constexpr uint32_t TextSize = 84;

    // The field belongs to the base class, so it is assigned in the body; a member initializer
    // cannot name it.
    DataElement() { _mediaType = 4; }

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
    uint32_t dataWord() const { return _dataWord; }
    void setDataWord(uint32_t word) { _dataWord = word; }
    uint8_t vehicleState() const { return _vehicleState; }
    void setVehicleState(uint8_t state) { _vehicleState = state; }
    // x, y and z.
    const int8_t* gSensor() const { return _g; }
    void setGSensor(int8_t x, int8_t y, int8_t z) {
        _g[0] = x;
        _g[1] = y;
        _g[2] = z;
    }
    const char* text() const { return _text; }
    // At most 83 characters.
    void setText(const char* text);

private:
    uint32_t _sectionID = 0;
    // Stored last, after the text: the order of the members is not the order in the record.
    uint32_t _dataWord = 0;
    uint8_t _vehicleState = 0;
    int8_t _g[3] = {0, 0, 0};
    char _text[TextSize] = {};
};

#pragma once

#include <cstdint>

#include "protocol/TypedRecord.h"

// Record types of the voice family (packet 0x10C): the client sends 1 to 3, the recorder 4 and 5.
enum VoiceCommandType : int32_t {
    VOICE_INITIATION_COMMAND = 1,
    VOICE_FINISH_COMMAND = 2,
    VOICE_DATA = 3,
    VOICE_READY_COMMAND = 4,
    VOICE_STOPPED_COMMAND = 5,
};

class IVoiceCommand : public TypedRecord {
protected:
    using TypedRecord::TypedRecord;
};

// A command of the type byte alone.
class EmptyVoiceCommand : public IVoiceCommand {
public:
    void read(ByteBuffer&) override {}
    void write(ByteBuffer& buffer) const override { writeType(buffer); }

protected:
    using IVoiceCommand::IVoiceCommand;
};

class VoiceInitiationCommand : public EmptyVoiceCommand {
public:
    VoiceInitiationCommand() : EmptyVoiceCommand(VOICE_INITIATION_COMMAND) {}
};

class VoiceFinishCommand : public EmptyVoiceCommand {
public:
    VoiceFinishCommand() : EmptyVoiceCommand(VOICE_FINISH_COMMAND) {}
};

// Encoded audio for the recorder: u16 length, six zero bytes, the bytes. The record points at the
// caller's bytes. A read points into the buffer; a length beyond the bytes received is refused.
class VoiceData : public IVoiceCommand {
public:
    VoiceData() : IVoiceCommand(VOICE_DATA) {}
    VoiceData(const uint8_t* data, uint16_t length)
        : IVoiceCommand(VOICE_DATA), _data(data), _length(length) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    const uint8_t* data() const { return _data; }
    uint16_t length() const { return _length; }

private:
    const uint8_t* _data = nullptr;
    uint16_t _length = 0;
};

// The recorder's answer that it takes voice: the audio coding (0 to 3; above reads as 0), the sample rate
// (by its code; 8 and above read as 8000 Hz), two carried bytes, a coding parameter and the five
// four-character codes of the coder it expects (each word's bytes in memory are the characters in order).
class VoiceReadyCommand : public IVoiceCommand {
public:
    static constexpr int32_t kCodeCount = 5;

    VoiceReadyCommand() : IVoiceCommand(VOICE_READY_COMMAND) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t coding() const { return _coding; }
    int32_t sampleRate() const { return _sampleRate; }
    const uint8_t* further() const { return _further; }
    uint32_t parameter() const { return _parameter; }
    uint32_t code(int32_t index) const { return _codes[index]; }

    // The rate of a sample-rate code, and the code of a rate (0 for a rate without one).
    static int32_t sampleRateOf(uint8_t code);
    static uint8_t sampleRateCode(int32_t rate);

private:
    uint8_t _coding = 0;
    int32_t _sampleRate = 8000;
    uint8_t _further[2] = {};
    uint32_t _parameter = 0;
    uint32_t _codes[kCodeCount] = {};
};

// The recorder ended voice: the stop reason (1 to 22) and three carried bytes.
class VoiceStoppedCommand : public IVoiceCommand {
public:
    VoiceStoppedCommand() : IVoiceCommand(VOICE_STOPPED_COMMAND) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint8_t reason() const { return _bytes[0]; }
    const uint8_t* bytes() const { return _bytes; }

private:
    uint8_t _bytes[4] = {};
};

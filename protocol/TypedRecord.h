#pragma once

#include <cstdint>

#include "protocol/INetStruct.h"

// A record of a family whose members are told apart by a type byte in front of the body. Writing puts the
// type byte first; reading starts after it, because the packet analyzer reads it to pick the record.
class TypedRecord : public INetStruct {
public:
    int32_t recordType() const { return _recordType; }

protected:
    explicit TypedRecord(int32_t recordType) : _recordType(recordType) {}
    void writeType(ByteBuffer& buffer) const;

private:
    int32_t _recordType;
};

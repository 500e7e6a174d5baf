#pragma once

class CSerializationInfo;

// An object that writes itself into a serialization tree and reads itself back from one.
class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual void Serialize(CSerializationInfo& info) const = 0;
    virtual void Deserialize(const CSerializationInfo& info) = 0;
};

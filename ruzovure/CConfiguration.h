#pragma once

#include "ISerializable.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the configuration file: a property id and its text.
class CSetting : public ISerializable {
public:
    int32_t GetKey() const { return _key; }
    void SetKey(int32_t key) { _key = key; }
    const std::u16string& GetValue() const { return _value; }
    void SetValue(const std::u16string& value) { _value = value; }

    void Serialize(CSerializationInfo& info) const override;
    void Deserialize(const CSerializationInfo& info) override;

private:
    int32_t _key = 0;
    std::u16string _value;
};

// The root of the configuration file: its settings in file order.
class CConfiguration : public ISerializable {
public:
    const std::vector<CSetting>& GetSettings() const { return _settings; }
    std::vector<CSetting>& GetSettings() { return _settings; }

    void Serialize(CSerializationInfo& info) const override;
    void Deserialize(const CSerializationInfo& info) override;

private:
    std::vector<CSetting> _settings;
};

#pragma once

#include "CSerializationInfo.h"
#include "ISerializable.h"

#include <functional>
#include <string>

// A tree as one line: name(pair=value,...)[first child] next sibling ...
std::string TreeText(const CSerializationInfo& node);

// An object that writes whatever its function builds and keeps the text of the tree it reads.
class TreeObject : public ISerializable {
public:
    std::function<void(CSerializationInfo&)> build;
    std::string read = "untouched";

    void Serialize(CSerializationInfo& info) const override {
        if (build)
            build(info);
    }
    void Deserialize(const CSerializationInfo& info) override { read = TreeText(info); }
};

#pragma once

#include "CSerializationInfo.h"
#include "ISerializable.h"

#include <string>

// A payload document of one root element whose fields are its simple elements.
class CIMSPDocument : public ISerializable {
public:
    explicit CIMSPDocument(const char16_t* rootName) : _rootName(rootName) {}

    const char16_t* RootName() const { return _rootName; }

    // Names the node after the root element and writes the fields into its first child.
    void Serialize(CSerializationInfo& info) const override;
    // Reads every field from the node's first child when the node has the root element's name.
    void Deserialize(const CSerializationInfo& info) override;

protected:
    virtual void WriteFields(CSerializationInfo& fields) const = 0;
    virtual void ReadFields(const CSerializationInfo& fields) = 0;

private:
    const char16_t* _rootName;
};

#pragma once

#include "CSerializationInfo.h"
#include "ISerializable.h"

#include <string>
#include <vector>

// A payload document that holds an ordered list of one kind of document.
template <typename Element>
class CIMSPList : public ISerializable {
public:
    explicit CIMSPList(const char16_t* rootName) : rootName_(rootName) {}

    std::vector<Element>& Items() { return items_; }
    const std::vector<Element>& Items() const { return items_; }

    // The first element goes into the node's first child, each further one into the next
    // sibling of the one before it.
    void Serialize(CSerializationInfo& info) const override
    {
        info.SetName(rootName_);
        CSerializationInfo* node = nullptr;
        for (const Element& item : items_) {
            node = node ? &node->GetNextSibling() : &info.GetChild();
            item.Serialize(*node);
        }
    }

    // Replaces the list by the chain under the node when the node has the list's name. A chain
    // node of another name is no element and is skipped.
    void Deserialize(const CSerializationInfo& info) override
    {
        if (info.GetName() != rootName_)
            return;
        items_.clear();
        for (const CSerializationInfo* node = info.FirstChild(); node; node = node->NextSibling()) {
            Element item;
            if (node->GetName() != item.RootName())
                continue;
            item.Deserialize(*node);
            items_.push_back(item);
        }
    }

private:
    const char16_t* rootName_;
    std::vector<Element> items_;
};

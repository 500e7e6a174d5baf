#pragma once

#include "CSerializationInfo.h"
#include "ISerializable.h"

#include <string>
#include <vector>

// A payload document that holds an ordered list of one kind of document.
template <typename Element> class CIMSPList : public ISerializable {
public:
    explicit CIMSPList(const char16_t* rootName) : _rootName(rootName) {}

    std::vector<Element>& Items() { return _items; }
    const std::vector<Element>& Items() const { return _items; }

    // The first element goes into the node's first child, each further one into the next
    // sibling of the one before it.
    void Serialize(CSerializationInfo& info) const override {
        info.SetName(_rootName);
        CSerializationInfo* node = nullptr;
        for (const Element& item : _items) {
            node = node ? &node->GetNextSibling() : &info.GetChild();
            item.Serialize(*node);
        }
    }

    // Replaces the list by the chain under the node when the node has the list's name. A chain
    // node of another name is no element and is skipped.
    void Deserialize(const CSerializationInfo& info) override {
        if (info.GetName() != _rootName)
            return;
        _items.clear();
        for (const CSerializationInfo* node = info.FirstChild(); node; node = node->NextSibling()) {
            Element item;
            if (node->GetName() != item.RootName())
                continue;
            item.Deserialize(*node);
            _items.push_back(item);
        }
    }

private:
    const char16_t* _rootName;
    std::vector<Element> _items;
};

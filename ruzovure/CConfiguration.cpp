/*
 * Stores the configuration as a tree: a root node whose child and that child's siblings each hold
 * one setting. Each setting node in turn keeps its key and value in a child of its own.
 */
#include "CConfiguration.h"

#include "CSerializationInfo.h"

void CSetting::Serialize(CSerializationInfo& info) const {
    info.SetName(u"Setting");
    CSerializationInfo& fields = info.GetChild();
    fields.AddValue(u"Key", _key);
    fields.AddValue(u"Value", _value);
}

void CSetting::Deserialize(const CSerializationInfo& info) {
    if (info.GetName() != u"Setting")
        return;
    const CSerializationInfo* fields = info.FirstChild();
    // Without a child node both members are reset, so no earlier content remains.
    _key = fields ? fields->GetInt32(u"Key") : 0;
    _value = fields ? fields->GetString(u"Value", u"") : std::u16string();
}

void CConfiguration::Serialize(CSerializationInfo& info) const {
    info.SetName(u"Configuration");
    CSerializationInfo* node = nullptr;
    for (const CSetting& setting : _settings) {
        // The first setting goes into the child and each later one into the next sibling; with no
        // settings, no child is requested.
        node = node ? &node->GetNextSibling() : &info.GetChild();
        setting.Serialize(*node);
    }
}

void CConfiguration::Deserialize(const CSerializationInfo& info) {
    if (info.GetName() != u"Configuration")
        return;
    // Cleared only after the name check, so a node of another name leaves the settings as they
    // were.
    _settings.clear();
    CSetting setting;
    for (const CSerializationInfo* node = info.FirstChild(); node; node = node->NextSibling()) {
        setting.Deserialize(*node);
        _settings.push_back(setting);
    }
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One node of a serialization tree: one XML element with a name, simple name/value pairs, a first
// child one level deeper and a next sibling at the same level. A node owns its child and sibling.
class CSerializationInfo {
public:
    using Pair = std::pair<std::u16string, std::u16string>;

    CSerializationInfo() = default;
    CSerializationInfo(const CSerializationInfo&) = delete;
    CSerializationInfo& operator=(const CSerializationInfo&) = delete;
    ~CSerializationInfo();

    void SetName(const std::u16string& name) { _name = name; }
    std::u16string GetName() const { return _name; }

    // The first child or next sibling, created empty when there is none.
    CSerializationInfo& GetChild();
    CSerializationInfo& GetNextSibling();

    // The links as they stand, none when absent.
    const CSerializationInfo* FirstChild() const { return _firstChild.get(); }
    const CSerializationInfo* NextSibling() const { return _nextSibling.get(); }
    const CSerializationInfo* Parent() const { return _parent; }
    const CSerializationInfo* PreviousSibling() const { return _previousSibling; }
    int32_t Depth() const { return _depth; }

    void AddValue(const std::u16string& name, const std::u16string& value);
    void AddValue(const std::u16string& name, const char16_t* value);
    void AddValue(const std::u16string& name, int32_t value);
    void AddValue(const std::u16string& name, int64_t value);
    void AddValue(const std::u16string& name, bool value);

    // Index of the first pair with exactly this name, or -1.
    int32_t IndexOf(const std::u16string& name) const;
    std::u16string GetString(const std::u16string& name, const std::u16string& fallback) const;
    int32_t GetInt32(const std::u16string& name) const;
    int64_t GetInt64(const std::u16string& name) const;
    bool GetBoolean(const std::u16string& name) const;
    std::vector<Pair> GetValues() const;

private:
    std::u16string _name;
    std::vector<std::u16string> _pairNames;
    std::vector<std::u16string> _pairValues;
    // Declared before the child, so that the child subtree is destroyed first.
    std::unique_ptr<CSerializationInfo> _nextSibling;
    std::unique_ptr<CSerializationInfo> _firstChild;
    CSerializationInfo* _parent = nullptr;
    CSerializationInfo* _previousSibling = nullptr;
    int32_t _depth = 0;
};

/*
 * Builds and reads a tree of nodes holding name/value pairs. Children and siblings are created on
 * first request and owned by the node they hang from, while parent and previous links only point
 * back. Values are kept as text in two parallel vectors, so numbers and booleans are formatted
 * when added and parsed when read. Duplicate names are all kept, but a lookup finds the first.
 */
#include "CSerializationInfo.h"

#include "DecimalText.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text != '\0'; ++text)
        out += static_cast<char16_t>(*text);
    return out;
}

} // namespace

CSerializationInfo::~CSerializationInfo() {
    _firstChild.reset();
    // A long sibling chain is unlinked one node at a time instead of by recursion.
    std::unique_ptr<CSerializationInfo> sibling = std::move(_nextSibling);
    // The assignment takes the next link out before the old node is deleted, so that node's
    // destructor finds no sibling and the stack stays flat.
    while (sibling)
        sibling = std::move(sibling->_nextSibling);
}

CSerializationInfo& CSerializationInfo::GetChild() {
    if (!_firstChild) {
        _firstChild = std::make_unique<CSerializationInfo>();
        _firstChild->_parent = this;
        _firstChild->_depth = _depth + 1;
    }
    return *_firstChild;
}

// A new sibling gets no _parent; only a first child has one, reached by walking back through
// _previousSibling.
CSerializationInfo& CSerializationInfo::GetNextSibling() {
    if (!_nextSibling) {
        _nextSibling = std::make_unique<CSerializationInfo>();
        _nextSibling->_previousSibling = this;
        _nextSibling->_depth = _depth;
    }
    return *_nextSibling;
}

void CSerializationInfo::AddValue(const std::u16string& name, const std::u16string& value) {
    _pairNames.push_back(name);
    _pairValues.push_back(value);
}

// Needed for literals: without this overload a pointer would convert to bool, and the bool version
// would call itself. The value must not be null.
void CSerializationInfo::AddValue(const std::u16string& name, const char16_t* value) {
    AddValue(name, std::u16string(value));
}

void CSerializationInfo::AddValue(const std::u16string& name, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    AddValue(name, Widen(text));
}

void CSerializationInfo::AddValue(const std::u16string& name, int64_t value) {
    // The longest text, -9223372036854775808, takes 20 characters and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    AddValue(name, Widen(text));
}

void CSerializationInfo::AddValue(const std::u16string& name, bool value) {
    AddValue(name, value ? u"true" : u"false");
}

int32_t CSerializationInfo::IndexOf(const std::u16string& name) const {
    for (size_t i = 0; i < _pairNames.size(); ++i) {
        if (_pairNames[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::u16string CSerializationInfo::GetString(const std::u16string& name,
                                             const std::u16string& fallback) const {
    const int32_t index = IndexOf(name);
    return index < 0 ? fallback : _pairValues[index];
}

int32_t CSerializationInfo::GetInt32(const std::u16string& name) const {
    return ReadDecimal<int32_t>(GetString(name, u""));
}

int64_t CSerializationInfo::GetInt64(const std::u16string& name) const {
    return ReadDecimal<int64_t>(GetString(name, u""));
}

// Only the exact text "true" counts; a missing name, "True" or "1" reads as false.
bool CSerializationInfo::GetBoolean(const std::u16string& name) const {
    const int32_t index = IndexOf(name);
    return index >= 0 && _pairValues[index] == u"true";
}

std::vector<CSerializationInfo::Pair> CSerializationInfo::GetValues() const {
    std::vector<Pair> values;
    for (size_t i = 0; i < _pairNames.size(); ++i)
        values.emplace_back(_pairNames[i], _pairValues[i]);
    return values;
}

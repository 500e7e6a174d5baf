#include "CSerializationInfo.h"

#include "DecimalText.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::u16string Widen(const char* text)
{
    std::u16string out;
    for (; *text != '\0'; ++text)
        out += static_cast<char16_t>(*text);
    return out;
}

} // namespace

CSerializationInfo::~CSerializationInfo()
{
    firstChild_.reset();
    // A long sibling chain is unlinked one node at a time instead of by recursion.
    std::unique_ptr<CSerializationInfo> sibling = std::move(nextSibling_);
    while (sibling)
        sibling = std::move(sibling->nextSibling_);
}

CSerializationInfo& CSerializationInfo::GetChild()
{
    if (!firstChild_) {
        firstChild_ = std::make_unique<CSerializationInfo>();
        firstChild_->parent_ = this;
        firstChild_->depth_ = depth_ + 1;
    }
    return *firstChild_;
}

CSerializationInfo& CSerializationInfo::GetNextSibling()
{
    if (!nextSibling_) {
        nextSibling_ = std::make_unique<CSerializationInfo>();
        nextSibling_->previousSibling_ = this;
        nextSibling_->depth_ = depth_;
    }
    return *nextSibling_;
}

void CSerializationInfo::AddValue(const std::u16string& name, const std::u16string& value)
{
    pairNames_.push_back(name);
    pairValues_.push_back(value);
}

void CSerializationInfo::AddValue(const std::u16string& name, const char16_t* value)
{
    AddValue(name, std::u16string(value));
}

void CSerializationInfo::AddValue(const std::u16string& name, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    AddValue(name, Widen(text));
}

void CSerializationInfo::AddValue(const std::u16string& name, int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    AddValue(name, Widen(text));
}

void CSerializationInfo::AddValue(const std::u16string& name, bool value)
{
    AddValue(name, value ? u"true" : u"false");
}

int32_t CSerializationInfo::IndexOf(const std::u16string& name) const
{
    for (size_t i = 0; i < pairNames_.size(); ++i) {
        if (pairNames_[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::u16string CSerializationInfo::GetString(const std::u16string& name,
                                             const std::u16string& fallback) const
{
    const int32_t index = IndexOf(name);
    return index < 0 ? fallback : pairValues_[index];
}

int32_t CSerializationInfo::GetInt32(const std::u16string& name) const
{
    return ReadDecimal<int32_t>(GetString(name, u""));
}

int64_t CSerializationInfo::GetInt64(const std::u16string& name) const
{
    return ReadDecimal<int64_t>(GetString(name, u""));
}

bool CSerializationInfo::GetBoolean(const std::u16string& name) const
{
    const int32_t index = IndexOf(name);
    return index >= 0 && pairValues_[index] == u"true";
}

std::vector<CSerializationInfo::Pair> CSerializationInfo::GetValues() const
{
    std::vector<Pair> values;
    for (size_t i = 0; i < pairNames_.size(); ++i)
        values.emplace_back(pairNames_[i], pairValues_[i]);
    return values;
}

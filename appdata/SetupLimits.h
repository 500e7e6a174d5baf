#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "appdata/SetupDefaults.h"
#include "appdata/SetupKeys.h"

class AbstractSetup;

// The one table of the settings' limits: each limited key with its type, its range and its default. The
// pages check what they save against it, a settings file is checked against it before it is imported, and
// a stored value outside its limits is applied as its default.
struct SetupLimit {
    enum class Type { Integer, Truth };

    const char* key;
    Type type;
    int32_t low;
    int32_t high;
    int32_t fixedDefault;
    // The edition's default where the key has one.
    int32_t (*editionDefault)();

    int32_t defaultValue() const { return editionDefault ? editionDefault() : fixedDefault; }
    bool allows(int64_t value) const { return value >= low && value <= high; }
};

namespace setup_limits {
constexpr int32_t kAny = std::numeric_limits<int32_t>::min();
constexpr int32_t kAll = std::numeric_limits<int32_t>::max();
using Type = SetupLimit::Type;

inline constexpr SetupLimit kTable[] = {
    {kSetupLiveReconnectable, Type::Truth, 0, 1, 1, nullptr},
    {kSetupSecondaryMonitor, Type::Integer, 0, 3, 0, nullptr},
    {kSetupEventPopupDuration, Type::Integer, 5, 3600, 10, nullptr},
    {kSetupSequenceDuration, Type::Integer, 5, 3600, 10, nullptr},
    {kSetupLanguage, Type::Integer, kAny, kAll, 0, &SetupDefaults::language},
    {kSetupDateFormat, Type::Integer, 0, 8, 0, &SetupDefaults::dateFormat},
    {kSetupTimeFormat, Type::Integer, 0, 1, 0, &SetupDefaults::timeFormat},
    {kSetupAlphaBlending, Type::Truth, 0, 1, 1, nullptr},
    {kSetupVideoAcceleration, Type::Truth, 0, 1, 1, nullptr},
    {kSetupVideoOverlay, Type::Truth, 0, 1, 1, nullptr},
    {kSetupAspectRatio, Type::Truth, 0, 1, 1, nullptr},
    {kSetupVideoDrawMode, Type::Integer, 0, 2, 1, nullptr},
    {kSetupHwaccel, Type::Integer, 0, 1, 0, nullptr},
    {kSetupDateTimeFontSize, Type::Integer, 6, 72, 12, nullptr},
    {kSetupDateTimePosition, Type::Integer, 0, 5, 4, nullptr},
    {kSetupOsdVisibilityMask, Type::Integer, kAny, kAll, -1, nullptr},
    {kSetupTitleFontSize, Type::Integer, 6, 72, 12, nullptr},
    {kSetupTreeFontSize, Type::Integer, 0, 2, 0, nullptr},
    {kSetupShowAddressTreeSite, Type::Truth, 0, 1, 1, nullptr},
    {kSetupAudioVolume, Type::Integer, 0, 100, 50, nullptr},
    {kSetupAudioMuted, Type::Truth, 0, 1, 0, nullptr},
};

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Keys compare without regard to case, as the store's do.
constexpr bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}
} // namespace setup_limits

// The place of a key's limits in the table; the table's size for a key without limits. The look-ups go by
// index: g++ cannot fold a dereference under the sanitizers' null checks in a constant expression.
constexpr size_t setupLimitIndex(std::string_view key) {
    size_t i = 0;
    while (i < std::size(setup_limits::kTable) && !setup_limits::sameKey(setup_limits::kTable[i].key, key)) {
        ++i;
    }
    return i;
}

// The limits of a key; null for a key without limits.
constexpr const SetupLimit* findSetupLimit(std::string_view key) {
    const size_t i = setupLimitIndex(key);
    return i < std::size(setup_limits::kTable) ? &setup_limits::kTable[i] : nullptr;
}

// The limits of a key that has them (a key without limits does not compile where it is used as a constant).
constexpr const SetupLimit& setupLimit(std::string_view key) {
    const size_t i = setupLimitIndex(key);
    if (i == std::size(setup_limits::kTable)) {
        throw "a key without limits";
    }
    return setup_limits::kTable[i];
}

// The stored value of a limited key, read from the store (a missing key receives its default); a value
// outside its limits reads as the default.
int32_t readLimited(AbstractSetup& setup, const char* key);
bool readLimitedTruth(AbstractSetup& setup, const char* key);

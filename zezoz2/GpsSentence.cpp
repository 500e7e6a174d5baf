/*
 * Turns one comma-separated GPS sentence into a fix and renders the fix's values as display text.
 * The sentence goes through split first, and read then picks the resulting fields by position. A
 * missing or rejected field leaves its own value unset without discarding the rest, and an unset
 * coordinate or course shows as an empty string.
 */
#include "zezoz2/GpsSentence.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The field's whole text as a finite number.
std::optional<double> number(const std::string& field) {
    // strtod reads an empty field as 0 with nothing left over, so a blank has to be caught here to
    // stay distinct from a real zero.
    if (field.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // Refuses trailing text such as "12x", and overflow such as "1e999", which strtod returns as
    // infinity.
    if (*end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

const std::string& field(const std::vector<std::string>& fields, size_t index) {
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

// "ddmm.mmmm" (or "dddmm.mmmm") in degrees, negative in the given hemisphere; none beyond the limit.
std::optional<double> degrees(const std::string& text, const std::string& hemisphere, const char* negative,
                              double limit) {
    const std::optional<double> value = number(text);
    if (!value) {
        return std::nullopt;
    }
    // For 4807.038, whole is 48 and 7.038 minutes remain, so the result is 48 + 7.038 / 60 =
    // 48.1173.
    const double whole = std::floor(*value / 100);
    double result = whole + (*value - whole * 100) / 60;
    if (hemisphere == negative) {
        result = -result;
    }
    if (!(std::fabs(result) <= limit)) {
        return std::nullopt;
    }
    return result;
}

std::optional<Time> timeOfDay(const std::string& text) {
    if (text.size() < 6) {
        return std::nullopt;
    }
    // "123519" gives 12, 35 and 19. Characters after the sixth are ignored, and atoi turns a
    // non-numeric pair into 0.
    const auto pair = [&](size_t at) { return std::atoi(text.substr(at, 2).c_str()); };
    return Time(pair(0), pair(2), pair(4), 0);
}

std::wstring formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

std::wstring GpsFix::latitudeText() const {
    return latitude ? formatted("%.6f", *latitude) : std::wstring();
}

std::wstring GpsFix::longitudeText() const {
    return longitude ? formatted("%.6f", *longitude) : std::wstring();
}

std::wstring GpsFix::speedText() const {
    return std::wstring(speed.begin(), speed.end());
}

std::wstring GpsFix::bearingText() const {
    return course < 0 ? std::wstring() : formatted("%.1f", course);
}

namespace GpsSentence {

std::vector<std::string> split(const std::string& sentence) {
    std::vector<std::string> fields;
    size_t position = 0;
    for (;;) {
        // '*' counts as a separator only once no comma is left: "A,B*6A" becomes "A", "B" and
        // "6A".
        size_t separator = sentence.find(',', position);
        if (separator == std::string::npos) {
            separator = sentence.find('*', position);
        }
        if (separator == std::string::npos) {
            break;
        }
        fields.push_back(sentence.substr(position, separator - position));
        position = separator + 1;
    }
    fields.push_back(sentence.substr(position));
    return fields;
}

GpsFix read(const std::vector<std::string>& fields) {
    GpsFix fix;
    fix.time = timeOfDay(field(fields, 1));
    fix.latitude = degrees(field(fields, 3), field(fields, 4), "S", 90);
    fix.longitude = degrees(field(fields, 5), field(fields, 6), "W", 180);
    // The number is only a check; the speed is kept as the text received.
    if (number(field(fields, 7))) {
        fix.speed = field(fields, 7);
    }
    // -1 marks an absent course, which bearingText shows as empty.
    fix.course = number(field(fields, 8)).value_or(-1);
    return fix;
}

} // namespace GpsSentence

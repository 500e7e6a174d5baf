/*
 * Turns the text of a positioning sentence into typed values in two steps: split() cuts it into
 * fields, and read() picks fields by their index and converts them. The conversions report bad
 * text as an empty optional instead of an error, so one malformed field does not spoil the others.
 * The text functions of GpsFix format the result for display.
 */
#include "zezoz2/gps/GpsSentence.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The field's whole text as a finite number, read the same in every locale.
std::optional<double> number(const std::string& field) {
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    // The number must reach the end of the field, so "12.5x" is refused. from_chars also accepts
    // "inf" and "nan", which the finite check sorts out.
    if (field.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

const std::string& field(const std::vector<std::string>& fields, size_t index) {
    // The function returns a reference, so the substitute for a missing field must outlive the
    // call.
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
    // "4807.038" is 48 degrees and 7.038 minutes: 48 + 7.038 / 60 = 48.1173, or -48.1173 in the
    // negative hemisphere.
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
    // "123519" gives 12, 35 and 19; whatever follows the sixth character, such as a fraction of a
    // second, is ignored.
    const auto pair = [&](size_t at) { return std::atoi(text.substr(at, 2).c_str()); };
    return Time(pair(0), pair(2), pair(4), 0);
}

} // namespace

std::wstring GpsFix::fixed(double value, int decimals) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::wstring(text, end) : std::wstring();
}

std::wstring GpsFix::latitudeText() const {
    return latitude ? fixed(*latitude, 6) : std::wstring();
}

std::wstring GpsFix::longitudeText() const {
    return longitude ? fixed(*longitude, 6) : std::wstring();
}

std::wstring GpsFix::speedText() const {
    return std::wstring(speed.begin(), speed.end());
}

std::wstring GpsFix::bearingText() const {
    return course < 0 ? std::wstring() : fixed(course, 1);
}

namespace GpsSentence {

std::vector<std::string> split(const std::string& sentence) {
    std::vector<std::string> fields;
    size_t position = 0;
    // "A,B*7C" gives "A", "B" and "7C". A "*" is looked for once no comma is left, so one that
    // stands before a comma stays inside its field.
    for (;;) {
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
    // The number is parsed as a test only; the field's own text is kept, so "022.4" keeps its
    // leading zero.
    if (number(field(fields, 7))) {
        fix.speed = field(fields, 7);
    }
    fix.course = number(field(fields, 8)).value_or(-1);
    return fix;
}

} // namespace GpsSentence

#include "quvelcallback2/CallbackDatagram.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>

namespace {
constexpr size_t kFieldCount = 11;
constexpr char kEncodedComma = 0x1F;

// The fields found, at most eleven.
struct Fields {
    std::array<std::string_view, kFieldCount> values;
    size_t count = 0;
    size_t size() const { return count; }
    std::string_view operator[](size_t index) const { return values[index]; }
};

Fields splitFields(std::string_view text) {
    Fields fields;
    size_t at = 0;
    while (fields.count < kFieldCount) {
        at = text.find_first_not_of(',', at);
        if (at == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(text.find(',', at), text.size());
        fields.values[fields.count++] = text.substr(at, end - at);
        at = end;
    }
    return fields;
}

// A decimal number as a plain conversion reads it (leading white space, a sign, digits up to the first
// other character; 0 for no number), held to [lowest, highest] instead of overflowing.
int64_t decimal(std::string_view field, int64_t lowest, int64_t highest) {
    size_t at = 0;
    while (at < field.size() && std::isspace(static_cast<unsigned char>(field[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        const int digit = field[at] - '0';
        if (negative) {
            value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
        } else {
            value = value > (highest - digit) / 10 ? highest : value * 10 + digit;
        }
    }
    return std::clamp(value, lowest, highest);
}

int32_t integer(const Fields& fields, size_t index) {
    if (index >= fields.size()) {
        return 0;
    }
    return static_cast<int32_t>(
        decimal(fields[index], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string text(const Fields& fields, size_t index) {
    return index < fields.size() ? std::string(fields[index]) : std::string();
}

std::string withCommas(std::string field) {
    std::replace(field.begin(), field.end(), kEncodedComma, ',');
    return field;
}
} // namespace

CallbackLog parseCallbackDatagram(const char* bytes, int32_t size, const std::string& fromIP) {
    const size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    const std::string_view payload(bytes, length);
    const Fields fields = splitFields(payload.substr(0, payload.find('\0')));

    CallbackLog record;
    const std::string name = text(fields, 0);
    record.dvrName = name == " " ? std::string() : withCommas(name);
    record.eventType = integer(fields, 1);
    record.eventID = fields.size() > 2
                         ? static_cast<int32_t>(std::min<int64_t>(int64_t{integer(fields, 2)} + 1,
                                                                  std::numeric_limits<int32_t>::max()))
                         : 0;
    record.eventTitle = withCommas(text(fields, 4));
    record.channel = integer(fields, 5);
    const uint32_t date = static_cast<uint32_t>(integer(fields, 6));
    const uint64_t time = fields.size() > 7
                              ? static_cast<uint64_t>(decimal(fields[7], std::numeric_limits<int64_t>::min(),
                                                              std::numeric_limits<int64_t>::max()))
                              : 0;
    record.dateTime = CallbackLog::dateTimeOf(date, static_cast<uint32_t>(time));
    record.siteAddress = text(fields, 8);
    record.sitePort = integer(fields, 9);
    record.siteMACAddress = text(fields, 10);
    record.fromIP = fromIP;
    return record;
}

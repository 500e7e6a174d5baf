/*
 * Turns one datagram into a CallbackLog or rejects it. splitFields cuts the text into views over
 * the caller's bytes, integer and decimal read the numeric fields by position, and text copies out
 * the others, so nothing in the record points back into the buffer. A missing field reads as 0 or
 * empty, whereas an out-of-range number rejects the whole datagram.
 */
#include "quvelcallback2/CallbackDatagram.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>

namespace {
constexpr size_t kFieldCount = 11;
// Stands in a text field for a comma, which would otherwise split the field; withCommas turns it
// back after splitting.
constexpr char kEncodedComma = 0x1F;
constexpr size_t kDatagramLimit = 1024;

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
        // Skipping a whole run of commas means an empty field does not hold its place: "a,,5"
        // gives two fields, and 5 has index 1. Text after the eleventh field is ignored.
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
// other character; 0 for no number). False for a number outside [lowest, highest].
bool decimal(std::string_view field, int64_t lowest, int64_t highest, int64_t& value) {
    size_t at = 0;
    while (at < field.size() && std::isspace(static_cast<unsigned char>(field[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        const int digit = field[at] - '0';
        // Tested before the digit is added, so value never overflows. With a highest of 2147483647
        // and value 214748364, digit 7 passes and digit 8 fails. Negative numbers are built
        // downwards, so the lowest value, which has no positive counterpart, can be read.
        if (negative ? value < (lowest + digit) / 10 : value > (highest - digit) / 10) {
            return false;
        }
        value = negative ? value * 10 - digit : value * 10 + digit;
    }
    return true;
}

// The integer field, 0 when missing; false when it does not fit 32 bits.
bool integer(const Fields& fields, size_t index, int32_t& value) {
    int64_t read = 0;
    if (index < fields.size() &&
        !decimal(fields[index], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), read)) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

std::string text(const Fields& fields, size_t index) {
    return index < fields.size() ? std::string(fields[index]) : std::string();
}

std::string withCommas(std::string field) {
    std::replace(field.begin(), field.end(), kEncodedComma, ',');
    return field;
}
} // namespace

std::optional<CallbackLog> parseCallbackDatagram(const char* bytes, int32_t size, const std::string& fromIP) {
    const size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    // A full buffer leaves no room for the text's end.
    if (length >= kDatagramLimit) {
        return std::nullopt;
    }
    const std::string_view payload(bytes, length);
    // find gives npos when there is no zero byte, and substr then keeps the whole payload.
    const Fields fields = splitFields(payload.substr(0, payload.find('\0')));

    CallbackLog record;
    const std::string name = text(fields, 0);
    // A single space stands for an empty name, which could not keep its place between commas.
    record.dvrName = name == " " ? std::string() : withCommas(name);
    int32_t number = 0, date = 0;
    int64_t time = 0;
    if (!integer(fields, 1, record.eventType) || !integer(fields, 2, number) || !integer(fields, 5, record.channel) ||
        !integer(fields, 6, date) || !integer(fields, 9, record.sitePort) ||
        (fields.size() > 7 && !decimal(fields[7], std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max(), time))) {
        return std::nullopt;
    }
    // The ID is one above the number received, computed in 64 bits and held at the 32-bit maximum:
    // 41 gives 42, and 2147483647 stays. A missing field gives 0, not 1.
    record.eventID = fields.size() > 2 ? static_cast<int32_t>(std::min<int64_t>(int64_t{number} + 1,
                                                                                std::numeric_limits<int32_t>::max()))
                                       : 0;
    record.eventTitle = withCommas(text(fields, 4));
    record.dateTime = CallbackLog::dateTimeOf(static_cast<uint32_t>(date), static_cast<uint32_t>(time));
    record.siteAddress = text(fields, 8);
    record.siteMACAddress = text(fields, 10);
    record.fromIP = fromIP;
    return record;
}

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basekit/Time.h"

// What the GPS panel reads of an NMEA sentence (the fields of a recommended-minimum sentence; its name is
// not checked). A missing or malformed field leaves its value out; a position is only one whose both
// coordinates are finite and within ±90 and ±180 degrees, and a fix needs its time of day too.
struct GpsFix {
    std::optional<Time> time;
    std::optional<double> latitude;
    std::optional<double> longitude;
    // The speed field as written, when it is a finite number.
    std::string speed;
    // -1 when the field is empty or no finite number.
    double course = -1;

    bool hasPosition() const { return latitude && longitude; }
    bool isFix() const { return time && hasPosition(); }

    // The four values of the read-out: latitude and longitude in degrees with six decimals, the speed as
    // written, the bearing with one decimal or empty; the decimal point is a point in every locale.
    static std::wstring fixed(double value, int decimals);
    std::wstring latitudeText() const;
    std::wstring longitudeText() const;
    std::wstring speedText() const;
    std::wstring bearingText() const;
};

namespace GpsSentence {
// The longest sentence the panel takes, in UTF-8 bytes.
constexpr size_t kMaxBytes = 127;

// The fields: every text up to the next "," (or, when there is none, the next "*"), then the rest of the
// sentence (the checksum) as the last field.
std::vector<std::string> split(const std::string& sentence);
GpsFix read(const std::vector<std::string>& fields);
} // namespace GpsSentence

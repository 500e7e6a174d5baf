// The NMEA fields the GPS panel reads: the splitting rule, the coordinates in both hemispheres, the time,
// speed and course, and the fields that are missing or malformed.
#include <gtest/gtest.h>

#include <cmath>

#include "zezoz2/gps/GpsSentence.h"

namespace {

TEST(GpsSentenceTest, FieldsEndAtCommasThenAtTheStarAndTheChecksumIsLast) {
    const struct {
        const char* sentence;
        std::vector<std::string> fields;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N*6A", {"$GPRMC", "123519", "A", "4807.038", "N", "6A"}},
        {"$GPRMC,,,", {"$GPRMC", "", "", ""}},
        {"no separators", {"no separators"}},
        {"", {""}},
        // A star before the last comma ends nothing: commas are looked for first.
        {"a*b,c", {"a*b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GpsSentence::split(c.sentence), c.fields) << c.sentence;
    }
}

TEST(GpsSentenceTest, ThePositionTimeSpeedAndCourseOfASentence) {
    const GpsFix fix = GpsSentence::read(
        GpsSentence::split("$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W*6A"));
    ASSERT_TRUE(fix.time);
    EXPECT_EQ(*fix.time, Time(12, 35, 19, 0));
    ASSERT_TRUE(fix.hasPosition());
    EXPECT_NEAR(*fix.latitude, 48.1173, 1e-9);
    EXPECT_NEAR(*fix.longitude, -11.516666666, 1e-8);
    EXPECT_EQ(fix.speed, "022.4");
    EXPECT_DOUBLE_EQ(fix.course, 84.4);
    EXPECT_EQ(fix.latitudeText(), L"48.117300");
    EXPECT_EQ(fix.longitudeText(), L"-11.516667");
    EXPECT_EQ(fix.speedText(), L"022.4");
    EXPECT_EQ(fix.bearingText(), L"84.4");
}

TEST(GpsSentenceTest, MissingAndMalformedFieldsAreLeftOut) {
    const struct {
        const char* sentence;
        bool time;
        bool position;
        std::string speed;
        double course;
        const wchar_t* latitude;
    } cases[] = {
        {"$GPRMC,000000,A,3351.000,S,15112.000,E,0,,", true, true, "0", -1, L"-33.850000"},
        // Empty position fields are no position at 0, 0.
        {"$GPRMC,123519,V,,,,,,,", true, false, "", -1, L""},
        // The time needs six digits.
        {"$GPRMC,123,A,4807.038,N,01131.000,E,1.5,360.0", false, true, "1.5", 360, L"48.117300"},
        {"$GPRMC,123519,A,inf,N,01131.000,E,inf,nan", true, false, "", -1, L""},
        {"$GPRMC,123519,A,4807.038x,N,01131.000,E", true, false, "", -1, L""},
        // Beyond the poles and the date line.
        {"$GPRMC,123519,A,9100.000,N,01131.000,E", true, false, "", -1, L""},
        {"$GPRMC,123519,A,4807.038,N,18100.000,W", true, false, "", -1, L"48.117300"},
        {"$GPRMC", false, false, "", -1, L""},
    };
    for (const auto& c : cases) {
        const GpsFix fix = GpsSentence::read(GpsSentence::split(c.sentence));
        EXPECT_EQ(fix.time.has_value(), c.time) << c.sentence;
        EXPECT_EQ(fix.hasPosition(), c.position) << c.sentence;
        EXPECT_EQ(fix.isFix(), c.time && c.position) << c.sentence;
        EXPECT_EQ(fix.speed, c.speed) << c.sentence;
        EXPECT_DOUBLE_EQ(fix.course, c.course) << c.sentence;
        EXPECT_EQ(fix.latitudeText(), c.latitude) << c.sentence;
        EXPECT_EQ(fix.bearingText().empty(), c.course < 0) << c.sentence;
    }
}

} // namespace

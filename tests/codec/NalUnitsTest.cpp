/*
 * Runs splitNalUnits over a table of small byte streams and compares the units it reports with the
 * expected bytes. The units point into the input, so split checks their bounds and copies them
 * out, letting the table compare plain vectors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/NalUnits.h"

namespace {
std::vector<std::vector<uint8_t>> split(const std::vector<uint8_t>& data, uint32_t scanLimit) {
    std::vector<NalUnit> units;
    splitNalUnits(data.data(), static_cast<uint32_t>(data.size()), scanLimit, units);
    std::vector<std::vector<uint8_t>> out;
    for (const NalUnit& unit : units) {
        // Both ends are checked against the input, since a unit reaching outside would still be
        // copied below.
        EXPECT_GE(unit.data, data.data());
        EXPECT_LE(unit.data + unit.size, data.data() + data.size());
        out.emplace_back(unit.data, unit.data + unit.size);
    }
    return out;
}
} // namespace

TEST(NalUnitsTest, Cases) {
    using Units = std::vector<std::vector<uint8_t>>;
    // A four-byte start code, unit 67 AA, a three-byte start code, unit 68 BB and a trailing zero
    // that belongs to no unit.
    const std::vector<uint8_t> stream = {0x00, 0x00, 0x00, 0x01, 0x67, 0xAA,
                                         0x00, 0x00, 0x01, 0x68, 0xBB, 0x00};
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t scanLimit;
        Units expected;
    };
    // With a scan limit of 2 the second start code is not recognised and stays inside the first
    // unit, though the trailing zero is still cut. A lone byte between two start codes is dropped,
    // as 09 shows, but one with no start code before it is kept, as 65 and 42 show.
    const Case cases[] = {
        {"two units", stream, 500, {{0x67, 0xAA}, {0x68, 0xBB}}},
        {"second start code beyond the scan", stream, 2, {{0x67, 0xAA, 0x00, 0x00, 0x01, 0x68, 0xBB}}},
        {"one byte", {0x65}, 500, {{0x65}}},
        {"two bytes, trailing zero", {0x65, 0x00}, 500, {{0x65}}},
        {"zeros only", {0x00, 0x00}, 500, {}},
        {"empty", {}, 500, {}},
        {"no start code", {0x11, 0x22, 0x33, 0x44, 0x00}, 500, {{0x11, 0x22, 0x33, 0x44}}},
        {"header byte alone is left out",
         {0x00, 0x00, 0x01, 0x09, 0x00, 0x00, 0x01, 0x65, 0x88, 0x99},
         500,
         {{0x65, 0x88, 0x99}}},
        {"bytes in front of the first start code",
         {0x42, 0x00, 0x00, 0x01, 0x65, 0x77},
         500,
         {{0x42}, {0x65, 0x77}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split(c.data, c.scanLimit), c.expected) << c.name;
    }
}

/*
 * Replays stored inputs through the fuzz targets as ordinary GoogleTest cases. The test parameter
 * is a target's name, which picks the function in kTargets, the seed folder of the same name and,
 * through kRegressionPrefixes, the regression files that belong to it. Each file is read whole and
 * handed to the target, which must return 0. The seed folders have to be written before the tests
 * run, since a missing or empty one fails the case. A new target needs an entry in kTargets, its
 * name in the instantiation list and a seed folder, plus a prefix once it has regressions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
using Target = int (*)(const uint8_t*, size_t);

const std::map<std::string, Target> kTargets = {
    {"storage", fuzzStorage}, {"protocol", fuzzProtocol}, {"theme", fuzzTheme},
    {"language", fuzzLanguage}, {"media", fuzzMedia},     {"backup", fuzzBackup},     {"appdata", fuzzAppData},
    {"event", fuzzEvent},       {"storagegroup", fuzzStorageGroup}, {"jpeg", fuzzJpeg},
    {"imsp", fuzzImsp},         {"mpeg4", fuzzMpeg4},     {"ddns", fuzzDdns},
    {"gps", fuzzGps},           {"eventlog", fuzzEventLog}, {"imsdevices", fuzzImsDevices}};

// A regression file's target, by the start of its name.
const std::pair<const char*, const char*> kRegressionPrefixes[] = {
    {"disk-", "storage"},     {"storage-", "storage"}, {"Lnf-", "theme"},       {"lng-", "language"},
    {"live-", "protocol"},    {"playback-", "protocol"}, {"setup-", "protocol"}, {"session-", "protocol"},
    {"media-", "media"},      {"backup-", "backup"},    {"appdata-", "appdata"},  {"event-", "event"},     {"group-", "storagegroup"},
    {"jpeg-", "jpeg"},        {"imsp-", "imsp"},        {"mpeg4-", "mpeg4"},
    {"ddns-", "ddns"},       {"gps-", "gps"},          {"eventlog-", "eventlog"}, {"imsdevices-", "imsdevices"}};

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The trace adds the file's path to a failure message, and EXPECT lets the remaining files run
// after one has failed.
void replay(Target target, const fs::path& file) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = readAll(file);
    EXPECT_EQ(0, target(bytes.data(), bytes.size()));
}
} // namespace

class FuzzReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplayTest, SeedsAndRegressionsPassThroughTheTarget) {
    // at() throws for a name that kTargets lacks, so a misspelt parameter fails its case.
    const Target target = kTargets.at(GetParam());
    const fs::path seeds = fs::path(DVR_FUZZ_SEEDS_DIR) / GetParam();
    ASSERT_TRUE(fs::is_directory(seeds)) << seeds;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        replay(target, entry.path());
        ++count;
    }
    EXPECT_GT(count, 0u) << "the seed writer wrote no seed";
    for (const auto& entry : fs::directory_iterator(DVR_FUZZ_REGRESSIONS_DIR)) {
        const std::string name = entry.path().filename().string();
        for (const auto& [prefix, owner] : kRegressionPrefixes) {
            // rfind() from position 0 is a starts-with test. The hyphen belongs to the prefix and
            // keeps similar names apart: "eventlog-a" does not start with "event-".
            if (name.rfind(prefix, 0) == 0 && GetParam() == owner) {
                replay(target, entry.path());
            }
        }
    }
    // The empty input and a single byte.
    const uint8_t one = 0x06;
    // The pointer is valid even for length 0, so this tests the length alone and not a null
    // address.
    EXPECT_EQ(0, target(&one, 0));
    EXPECT_EQ(0, target(&one, 1));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest,
                         ::testing::Values("storage", "protocol", "theme", "language", "media", "backup", "appdata", "event",
                                           "storagegroup", "jpeg", "imsp", "mpeg4", "ddns", "gps", "eventlog",
                                           "imsdevices"));

// The replay above passes over a file whose prefix it does not know. This test makes such a file
// fail, as it does a prefix whose owner is not in kTargets.
TEST(FuzzRegressionsTest, EveryRegressionBelongsToATarget) {
    for (const auto& entry : fs::directory_iterator(DVR_FUZZ_REGRESSIONS_DIR)) {
        const std::string name = entry.path().filename().string();
        bool owned = false;
        for (const auto& [prefix, owner] : kRegressionPrefixes) {
            owned = owned || (name.rfind(prefix, 0) == 0 && kTargets.count(owner) == 1);
        }
        EXPECT_TRUE(owned) << name;
    }
}

/*
 * Runs the host program as a separate process, copied into a temporary folder, and compares its
 * whole output. One test puts configuration files beside the copy and passes a simulator's port,
 * then checks what the simulator received; the other runs it with neither.
 */
#include "support/TempDir.h"
#include "support/ims/ImsSimulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Collects standard output in pieces of up to 255 characters, so longer lines are joined again.
// pclose waits for the program, and a non-zero exit status fails the test.
std::string RunProgram(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(0, pclose(pipe));
    return output;
}

// The host program reads both files from its own folder, wherever it was copied.
TEST(ProbeTest, ReadsTheFilesBesideTheHostProgram) {
    TempDir folder;
    const std::string probe = folder.file("probe");
    std::filesystem::copy_file(RUZOVURE_PROBE_PATH, probe);
    std::ofstream(folder.file("Ruzovure.conf"))
        << "<Configuration><Setting><Key>3</Key><Value>NVR</Value></Setting>"
           "<Setting><Key>9</Key><Value>abc</Value></Setting></Configuration>";
    std::ofstream(folder.file("DeviceFilterInfo.dat")) << "Group=7";
    ims::ImsSimulator server;
    server.setDevices({ims::Device{}});

    const std::string output = RunProgram(probe + " " + std::to_string(server.port()));
    EXPECT_EQ("10000\n30000\nNVR\n2\n10000\n0\n60000\n5000\nabc\n200\n1\n", output);
    const auto logins = server.received("Login");
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ(u"NVR", logins[0].fields.at(u"HostType"));
    const auto lists = server.received("GetIPDevices");
    ASSERT_EQ(1u, lists.size());
    EXPECT_EQ(u"Group=7", lists[0].text);
}

TEST(ProbeTest, DefaultsWithoutFiles) {
    TempDir folder;
    const std::string probe = folder.file("probe");
    std::filesystem::copy_file(RUZOVURE_PROBE_PATH, probe);
    // Without a port the output ends after the properties; "-" stands where id 9 has no value.
    EXPECT_EQ("10000\n30000\nCMS\n2\n10000\n0\n60000\n5000\n-\n", RunProgram(probe));
}

} // namespace

// The SubRip and SAMI files beside an AVI backup: their exact texts for a run of frames over three
// seconds, and ffprobe's srt and sami demuxers reading them.
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "backup/BackupSubtitleFiles.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
const DateTime kStart(2024, 3, 5, 10, 0, 0, 0);

// Forces the named demuxer with -f, so the file's name has no say in how it is read. The csv
// output with p=0 is the bare number, and the cut at the first line break leaves just that to
// compare.
std::string packetCount(const std::string& path, const char* format) {
    std::string output;
    teststreams::run({"ffprobe", "-v", "error", "-f", format, "-count_packets", "-show_entries",
                      "stream=nb_read_packets", "-of", "csv=p=0", path},
                     output);
    return output.substr(0, output.find_first_of("\r\n"));
}

TEST(BackupSubtitleFiles, EntriesPerRecordedSecondOnTheSixtyFrameGrid) {
    TempDir folder;
    const std::string avi = folder.file("Night.AVI");
    BackupSubtitleFiles subtitles;
    subtitles.open(avi, kStart);
    // The last argument counts sixtieths of a second: 60 becomes 00:00:01,000, and the 150 given
    // to close becomes 150 / 60 = 2.5 s.
    subtitles.frame(kStart, 0, "CAM 1", 0);
    // Still the same recorded second, so no entry begins, and the text of a frame whose sequence
    // is not 0 reaches neither file.
    subtitles.frame(kStart, 1, "ignored: not a key frame", 30);
    // A new recorded second begins an entry even without a key frame. It brings no title: the
    // SubRip entry holds the time alone, while the SAMI entry repeats CAM 1 from the key frame.
    subtitles.frame(kStart.addSeconds(1), 1, "", 60);
    subtitles.frame(kStart.addSeconds(1), 2, "", 90);
    // A key frame with an empty title ends that repetition, so the SAMI entry has a blank in the
    // title's place.
    subtitles.frame(kStart.addSeconds(2), 0, "", 120);
    subtitles.close(150);

    EXPECT_EQ(readText(folder.file("Night.srt")),
              "1\n00:00:00,000  --> 00:00:01,000\nCAM 1\n2024-03-05 10:00:00\n\n"
              "2\n00:00:01,000  --> 00:00:02,000\n2024-03-05 10:00:01\n\n"
              "3\n00:00:02,000  --> 00:00:02,500\n2024-03-05 10:00:02\n\n");
    EXPECT_EQ(readText(folder.file("Night.smi")),
              "<SAMI>\n<HEAD>\n<TITLE>AVI Backup</TITLE>\n<STYLE TYPE=\"text/css\">\n<!--\n"
              "P { margin-left:2pt; margin-right:2pt; margin-bottom:1pt;\n"
              "    margin-top:1pt; font-size:20pt; text-align:center;\n"
              "    font-family:Arial, Sans-serif; font-weight:bold; color:white;\n"
              "    }\n.ENCC {Name: English; lang:en-US; SAMI_TYPE: CC;}\n-->\n</STYLE>\n</HEAD>\n\n<BODY>\n"
              "<SYNC Start=0><P Class=ENCC>\nCAM 1<br>2024-03-05 10:00:00\n\n"
              "<SYNC Start=1000><P Class=ENCC>\nCAM 1<br>2024-03-05 10:00:01\n\n"
              "<SYNC Start=2000><P Class=ENCC>\n&nbsp;<br>2024-03-05 10:00:02\n\n"
              "<SYNC Start=2500><P Class=ENCC>&nbsp;\n\n"
              "</BODY>\n</SAMI>\n");
    EXPECT_EQ(packetCount(folder.file("Night.srt"), "srt"), "3");
    EXPECT_EQ(packetCount(folder.file("Night.smi"), "sami"), "4"); // the three and the one that clears
    EXPECT_EQ(subRipCues(folder.file("Night.srt")),
              "0 1000 CAM 1|2024-03-05 10:00:00\n1000 2000 2024-03-05 10:00:01\n"
              "2000 2500 2024-03-05 10:00:02\n");
    // The subtitle extension replaces .AVI and is not added behind it.
    EXPECT_FALSE(fileExists(folder.file("Night.AVI.srt")));
}

TEST(BackupSubtitleFiles, GridTimesAndAFileOfOneChunk) {
    uint32_t milliseconds = 0;
    // 90 / 60 is 1 with 30 left over, and 30 * 1000 / 60 gives the 500 ms handed back through the
    // reference.
    EXPECT_EQ(BackupSubtitleFiles::gridTime(90, milliseconds), "00:00:01");
    EXPECT_EQ(milliseconds, 500u);
    // 3725 s are 1 h 2 min 5 s; 59 * 1000 / 60 = 983.3 is cut to 983, not rounded up.
    EXPECT_EQ(BackupSubtitleFiles::gridTime(60 * 3725 + 59, milliseconds), "01:02:05");
    EXPECT_EQ(milliseconds, 983u);

    TempDir folder;
    BackupSubtitleFiles subtitles;
    subtitles.open(folder.file("one.avi"), kStart);
    subtitles.frame(kStart, 0, "", 0);
    // The end is cut in the same way: 1 * 1000 / 60 = 16.7 becomes 16 ms in both files.
    subtitles.close(1);
    // One cue in both, over the one chunk.
    EXPECT_EQ(readText(folder.file("one.srt")), "1\n00:00:00,000  --> 00:00:00,016\n2024-03-05 10:00:00\n\n");
    EXPECT_EQ(subRipCues(folder.file("one.srt")), "0 16 2024-03-05 10:00:00\n");
    const std::string sami = readText(folder.file("one.smi"));
    EXPECT_NE(sami.find("<SYNC Start=0><P Class=ENCC>\n&nbsp;<br>2024-03-05 10:00:00\n\n"
                        "<SYNC Start=16><P Class=ENCC>&nbsp;\n\n</BODY>"),
              std::string::npos);
}
} // namespace

/*
 * Builds a richly filled Site and compares two sites at two depths. The stored comparison covers
 * what the sites table keeps; the binary comparison runs it first and then adds the camera states
 * that exist only at run time and in the binary form. The checks are non-fatal, so one run reports
 * all differing fields.
 */
#include "SiteCompare.h"

#include <gtest/gtest.h>

#include "appdata/RecordText.h"

// Every call gives a site with a new id, so several samples fit in one table. The quotes, percent
// signs and SQL fragment catch faulty escaping or formatting, and the three different ports catch
// swapped columns.
Site sampleSite() {
    Site site;
    site.setName("Lobby 100% O'Brien");
    site.setAddress("192.0.2.7");
    site.setDescription("'; DROP TABLE sites; --");
    site.setMac("00:11:22:33:44:55");
    site.setLivePort(10101);
    site.setPlaybackPort(10102);
    site.setSetupPort(10103);
    site.setCredentials("admin", true, "pa%ss'wd");
    site.setLayout(3);
    site.setCameraCount(8);
    site.setAudioCount(4);
    site.setSensorCount(2);
    site.setAlarmCount(1);
    // Sets bits 0, 2 and 31; the top bit shows up a mask that is mishandled as a signed number.
    site.setConnectedCameras(BitMask32(0x80000005u));
    for (int32_t i = 0; i < Site::kCameras; ++i) {
        site.setCameraTitle(i, "Cam\xC3\xA9 " + std::to_string(i) + (i == 5 ? " 50%" : ""));
        // Runs from -7 for camera 0 to 2 for camera 3 and on upwards, so both signs are covered
        // and no two cameras share a status.
        site.setCameraStatus(i, i * 3 - 7);
        site.setCovertLevel(i, i);
        site.setPtzAvailable(i, i % 2 == 0);
        site.setVoiceAvailable(i, i % 3 == 0);
    }
    // This text and the PTZ model below are in neither form. They are set so that tests can see
    // them missing from a copy.
    site.setRemoteDescription("remote");
    site.setPtzModel(2, 7);
    return site;
}

void expectSameStoredFields(const Site& a, const Site& b) {
    EXPECT_EQ(idText(a.getId()), idText(b.getId()));
    EXPECT_STREQ(a.getName(), b.getName());
    EXPECT_EQ(a.getAddress(), b.getAddress());
    EXPECT_EQ(a.getDescription(), b.getDescription());
    EXPECT_EQ(a.getMac(), b.getMac());
    EXPECT_EQ(a.getLivePort(), b.getLivePort());
    EXPECT_EQ(a.getPlaybackPort(), b.getPlaybackPort());
    EXPECT_EQ(a.getSetupPort(), b.getSetupPort());
    EXPECT_EQ(a.getUser(), b.getUser());
    EXPECT_EQ(a.getPassword(), b.getPassword());
    EXPECT_EQ(a.getAutoLogin(), b.getAutoLogin());
    EXPECT_EQ(a.getLayout(), b.getLayout());
    EXPECT_EQ(a.getCameraCount(), b.getCameraCount());
    EXPECT_EQ(a.getAudioCount(), b.getAudioCount());
    EXPECT_EQ(a.getSensorCount(), b.getSensorCount());
    EXPECT_EQ(a.getAlarmCount(), b.getAlarmCount());
    for (int32_t i = 0; i < Site::kCameras; ++i) {
        EXPECT_EQ(a.getCameraTitle(i), b.getCameraTitle(i)) << i;
    }
    EXPECT_EQ(idText(a.getGroupId()), idText(b.getGroupId()));
}

void expectSameBinaryFields(const Site& a, const Site& b) {
    expectSameStoredFields(a, b);
    EXPECT_EQ(a.getConnectedCameras().getFlags(), b.getConnectedCameras().getFlags());
    for (int32_t i = 0; i < Site::kCameras; ++i) {
        EXPECT_EQ(a.getCameraStatus(i), b.getCameraStatus(i)) << i;
        EXPECT_EQ(a.getCovertLevel(i), b.getCovertLevel(i)) << i;
        EXPECT_EQ(a.isPtzAvailable(i), b.isPtzAvailable(i)) << i;
        EXPECT_EQ(a.isVoiceAvailable(i), b.isVoiceAvailable(i)) << i;
    }
}

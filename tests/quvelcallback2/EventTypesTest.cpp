/*
 * Checks how event types turn into texts and images and how event times are written. The texts
 * come from the loaded language resources, the time formats from settings shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "quvelcallback2/EventTypes.h"
#include "uikit/AppConstants.h"

TEST(EventTypesTest, TextAndImageByType) {
    useDefaultResources();
    const struct {
        int32_t type;
        const wchar_t* text;
        // The last three types lie outside the known range, just past its end, below zero and far
        // above; they give an empty text and image 0.
        int32_t image;
    } cases[] = {{0, L"Sensor", 2},
                 {4, L"Disk S.M.A.R.T. Bad", 7},
                 {8, L"Recording Disk Full", 6},
                 {13, L"Panic", 1},
                 {19, L"Sabotage", 15},
                 {20, L"", 0},
                 {-1, L"", 0},
                 {100, L"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(eventTypeText(c.type), c.text) << c.type;
        EXPECT_EQ(eventTypeImage(c.type), c.image) << c.type;
    }
}

TEST(EventTypesTest, TheTimeTextFollowsTheChosenFormats) {
    AppConstants& constants = *AppConstants::getInstance();
    // The formats belong to the whole process, so they are kept here and put back at the end for
    // the tests that follow.
    const int32_t date = constants.getDateFormatId();
    const int32_t time = constants.getTimeFormatId();
    const DateTime event(2018, 2, 21, 22, 25, 10, 0);
    constants.setDateFormatId(0);
    constants.setTimeFormatId(0);
    EXPECT_EQ(eventTimeText(event), "2018-02-21 10:25:10 PM");
    // The same moment again, now with the day first and a 24-hour clock: 10 PM becomes 22.
    constants.setDateFormatId(8);
    constants.setTimeFormatId(1);
    EXPECT_EQ(eventTimeText(event), "21/02/2018 22:25:10");
    constants.setDateFormatId(date);
    constants.setTimeFormatId(time);
}

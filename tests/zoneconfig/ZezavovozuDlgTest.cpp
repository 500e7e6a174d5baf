/*
 * Runs the motion zone dialog against the recorder fixture, from login over the first picture to
 * editing, updating and closing. The dialog moves on while messages are pumped, so the tests wait
 * with pumpUntil and not by sleeping. Picture size and grid come from the shared answers, which
 * are changed under their mutex once a connection may be using them. Replies to message boxes are
 * given to BoxAnswerer before the action that raises the box. Tests with several rounds end each
 * one with TearDown and build a new dialog for the next.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "platform/ui/WindowPos.h"
#include "protocol/live/LivePacketType.h"
#include "zoneconfig/motion/ZezavovozuDlg.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using zoneconfig::MotionZoneLayer;
using zoneconfig::ZezavovozuDlg;

namespace {
class ZezavovozuDlgTest : public ::testing::Test, protected ZoneRecorderFixture {
protected:
    void SetUp() override {
        startCodecs();
        // Two different nonzero values both mark a set cell; the update must send them back as
        // 0xFF. With 22 cells a row, 23 is the second cell of the second row.
        answers->motion.cells[0] = 1;
        answers->motion.cells[23] = 0xFF;
    }
    void open(int width, int height) {
        {
            // The size has to be in place before the dialog connects. The inner scope frees the
            // mutex first, so the recorder can answer while the dialog starts.
            std::lock_guard<std::mutex> guard(answers->mutex);
            answers->width = width;
            answers->height = height;
        }
        info = commandLine(recorder.port(), 1);
        dialog = std::make_unique<ZezavovozuDlg>(info);
        // A failed ASSERT leaves just this helper, and the calling test goes on with its next
        // line.
        ASSERT_TRUE(dialog->create(102));
        dialog->showWindow(platform::ui::SW_SHOW);
    }
    // Tests also call this themselves between rounds. The check lets the framework's own call
    // afterwards find nothing left to destroy.
    void TearDown() override {
        if (dialog) {
            dialog->destroyWindow();
            dialog.reset();
        }
    }

    zoneconfig::CommandLineInfo info;
    std::unique_ptr<ZezavovozuDlg> dialog;
    BoxAnswerer boxes;
};
} // namespace

TEST_F(ZezavovozuDlgTest, FirstPictureSizesTheWindowAndTheGridGoesBackAsFF) {
    struct Case {
        int width, height;
        CRect client;
    };
    size_t index = 0;
    // The tool bar takes 28 rows above the picture: 576 + 28 = 604. The large picture is shown
    // with the whole client area halved, 1920 / 2 = 960 and (1080 + 28) / 2 = 554.
    for (const Case& c : {Case{1920, 1080, CRect(0, 0, 960, 554)}, Case{704, 576, CRect(0, 0, 704, 604)}}) {
        open(c.width, c.height);
        ASSERT_TRUE(pumpUntil([&] { return dialog->layer().isWindowVisible(); }));
        // Each round opens a new connection to the same recorder, so index picks the packets of
        // this round.
        EXPECT_EQ((std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0}), bodies(LIVE_MESSAGE_MOTION_ZONE, 1, index).at(0));
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 2}), bodies(LIVE_MESSAGE_VIDEO_MASK, 1, index).at(0));
        ASSERT_TRUE(pumpUntil([&] { return dialog->getClientRect() == c.client; })) << c.width;
        EXPECT_TRUE(dialog->tool(ZezavovozuDlg::kUpdate)->isWindowEnabled());
        // Later frames leave the size alone.
        dialog->moveWindow(CRect(0, 0, 640, 400));
        {
            std::lock_guard<std::mutex> guard(answers->mutex);
            zonerecorder::sendVideo(*recorder.connection(index), 2, *answers);
        }
        // The condition is never true, so messages are pumped for the full 300 ms and an unwanted
        // resize would have time to happen.
        pumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(640, dialog->getWindowRect().width());
        TearDown();
        ++index;
    }
}

TEST_F(ZezavovozuDlgTest, EditedGridIsSentWithItsSize) {
    open(704, 576);
    // The mouse points below count on blocks of 32 pixels, so the dialog must have reached its
    // final size first.
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->layer().isWindowVisible() && dialog->getClientRect() == CRect(0, 0, 704, 604);
    }));
    MotionZoneLayer& layer = dialog->motionLayer();
    ASSERT_TRUE(pumpUntil([&] { return layer.getClientRect().width() == 704; }));
    // 704 / 22 = 32 pixels a block, 576 / 18 = 32.
    dialog->tool(ZezavovozuDlg::kRectangle)->click();
    platform::ui::pumpMessages();
    EXPECT_EQ(MotionZoneLayer::Rectangle, layer.mode);
    // Dividing by 32, the drag runs from column 1, row 1 to column 3, row 2. At 22 cells a row
    // that covers 23 to 25 and 45 to 47.
    layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(40, 40));
    layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(100, 70));
    layer.mouseUp(0, CPoint(100, 70));
    EXPECT_TRUE(layer.modified);
    {
        std::lock_guard<std::mutex> guard(answers->mutex);
        zonerecorder::sendVideo(*recorder.connection(0), 2, *answers);
    }
    // A pixel that is no longer black shows that video has been drawn, so the images grabbed next
    // contain a picture.
    ASSERT_TRUE(pumpUntil([&] { return dialog->screen().graphics().snapshot().pixel(352, 300) != qRgb(0, 0, 0); }));
    // Cuts off the 28 rows of the tool bar, which leaves the picture area that the layer is laid
    // over.
    const QImage below = dialog->widget()->grab().toImage().copy(0, 28, 704, 576);
    composeOverPicture(below, layer.render(), zoneconfig::ZoneLayer::kOpacity)
        .save(QString::fromStdString(pngPath("zezavovozu-over-video")));
    dialog->widget()->grab().save(QString::fromStdString(pngPath("zezavovozu-dialog")));

    // The reply must be ready before the click, since the box appears while the click's work is
    // under way.
    boxes.answer(QMessageBox::Ok);
    dialog->tool(ZezavovozuDlg::kUpdate)->click();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ(L"Updated the motion detecting zone to remote site.", boxes.texts.back());
    // The first packet is the query sent after login, the second the update.
    const auto sent = bodies(LIVE_MESSAGE_MOTION_ZONE, 2);
    ASSERT_EQ(2u, sent.size());
    std::vector<uint8_t> expected{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 18};
    std::vector<uint8_t> grid(396, 0);
    // Cell 0 comes from the recorder's grid, 23 was set there and lies in the drag too, and the
    // others are new.
    for (int i : {0, 23, 24, 25, 45, 46, 47}) {
        grid[static_cast<size_t>(i)] = 0xFF;
    }
    expected.insert(expected.end(), grid.begin(), grid.end());
    // 13 header bytes and 22 * 18 = 396 cells make 409, and three zeros fill the body up to 412.
    expected.resize(412, 0);
    EXPECT_EQ(expected, sent[1]);

    // Closing with changes asks; No ends the dialog.
    layer.modified = true;
    boxes.answer(QMessageBox::No, "zezavovozu-question-en");
    platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
    EXPECT_EQ(L"Motion detecting zone has been modified.\nWould you like to update before quitting?",
              boxes.texts.back());
    EXPECT_FALSE(dialog->isWindowVisible());
}

TEST_F(ZezavovozuDlgTest, LoginFailureShowsTheReasonInTheToolsLanguage) {
    struct Case {
        const char* lang;
        const wchar_t* message;
    };
    for (const Case& c : {Case{"ja_JP.UTF-8", L"不明な使用者。"}, Case{"ko_KR.UTF-8", L"로그인을 실패했습니다. 알 수 없는 사용자입니다."}}) {
        // Set before the dialog is built and undone at the end of the round, so one language does
        // not carry over into the next.
        LanguageScope scope(c.lang);
        info = commandLine(recorder.port(), 1);
        info.user = L"nobody";
        dialog = std::make_unique<ZezavovozuDlg>(info);
        ASSERT_TRUE(dialog->create(102));
        // Texts of the previous round would otherwise satisfy the wait below at once.
        boxes.texts.clear();
        boxes.answer(QMessageBox::Cancel, std::string("zezavovozu-unknown-user-") + std::string(c.lang).substr(0, 2));
        ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
        EXPECT_EQ(c.message, boxes.texts.back());
        EXPECT_EQ(zoneconfig::loadString(1004, dialog->language()), dialog->toolTips().getText(dialog->tool(1003)));
        TearDown();
    }
}

TEST_F(ZezavovozuDlgTest, ASmallPictureKeepsEveryToolAndTheTitleInViewAndSitsInTheMiddle) {
    for (const char* lang : {"en_US.UTF-8", "ko_KR.UTF-8"}) {
        SCOPED_TRACE(lang);
        LanguageScope scope(lang);
        open(64, 48);
        ASSERT_TRUE(pumpUntil([&] {
            return dialog->layer().isWindowVisible() && dialog->childRect(dialog->screen()).width() == 64;
        }));
        const CRect client = dialog->getClientRect();
        // Relies on the tool ids from kOn to kReload being consecutive and each having a tool, as
        // the result is dereferenced.
        for (uint32_t id = ZezavovozuDlg::kOn; id <= ZezavovozuDlg::kReload; ++id) {
            const CRect tool = dialog->childRect(*dialog->tool(id));
            EXPECT_LE(tool.right, client.right) << "tool " << id;
            EXPECT_LE(tool.bottom, zoneconfig::kToolBarHeight) << "tool " << id;
        }
        EXPECT_GE(client.width(), platform::ui::titleBarWidth(dialog->getWindowText())) << "room for the title";
        // The picture at its own size in the middle of the area below the tool bar, the layer over it.
        const CRect picture = dialog->childRect(dialog->screen());
        // The free space is split evenly: in a client area 300 wide the picture would start at
        // (300 - 64) / 2 = 118. Vertically the tool bar's height is taken off first and added back
        // as the offset.
        EXPECT_EQ(picture, CRect(CPoint((client.width() - 64) / 2,
                                        zoneconfig::kToolBarHeight + (client.height() - zoneconfig::kToolBarHeight - 48) / 2),
                                 platform::gfx::CSize(64, 48)));
        // The layer must cover the picture exactly, so that a point on the layer is the same point
        // of the picture.
        EXPECT_EQ(dialog->layer().getWindowRect(), dialog->screen().getWindowRect());
        ASSERT_TRUE(pumpUntil([&] { return dialog->screen().graphics().snapshot().pixel(32, 24) != qRgb(0, 0, 0); }));
        dialog->widget()->grab().save(QString::fromStdString(pngPath(std::string("zezavovozu-small-picture-") +
                                                                      std::string(lang).substr(0, 2))));
        TearDown();
    }
}

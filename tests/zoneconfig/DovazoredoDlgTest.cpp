/*
 * Runs the privacy zone dialog against a simulated recorder, from login to closing. A test fills
 * answers, opens the dialog on the recorder's port, and pumps messages until the zone layer is up.
 * It then acts through mouse calls, tool clicks or window messages, and checks both the dialog and
 * the message bodies the recorder received. Message boxes are answered by the boxes member, whose
 * answer has to be set before the box appears.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "DialogFixture.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/StandardTexts.h"
#include "protocol/live/LivePacketType.h"
#include "zoneconfig/ZoneStrings.h"
#include "zoneconfig/privacy/DovazoredoDlg.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using zoneconfig::DovazoredoDlg;

namespace {
// Holds one dialog at a time. open() replaces the dialog and its command line, so tests with
// several cases call TearDown() themselves at the end of each case.
class DovazoredoDlgTest : public ::testing::Test, protected ZoneRecorderFixture {
protected:
    void SetUp() override {
        startCodecs();
        answers->privacy.width = 1920;
        answers->privacy.height = 1080;
        // Left, top, width and height in picture pixels. At half size this zone shows as (50, 25)
        // to (150, 75).
        answers->privacy.zones = {{100, 50, 200, 100}};
        answers->width = 64;
        answers->height = 48;
    }
    void open(int32_t camera = 2, const std::string& password = "1234") {
        info = commandLine(recorder.port(), camera, password);
        dialog = std::make_unique<DovazoredoDlg>(info);
        ASSERT_TRUE(dialog->create(102));
        dialog->showWindow(platform::ui::SW_SHOW);
    }
    void TearDown() override {
        // The tests that loop have already taken their last dialog down, so the framework's own
        // call may find none.
        if (dialog) {
            dialog->destroyWindow();
            dialog.reset();
        }
    }
    bool zonesShown() {
        // Waits for both, the layer's window and its zones, since the tests go on to use the
        // layer's position as well as its contents.
        return pumpUntil([&] { return dialog->layer().isWindowVisible() && !dialog->privacyLayer().zones().empty(); });
    }

    zoneconfig::CommandLineInfo info;
    std::unique_ptr<DovazoredoDlg> dialog;
    BoxAnswerer boxes;
};
} // namespace

TEST_F(DovazoredoDlgTest, LogsInQueriesShowsHalvedZonesAndSendsTheEditBack) {
    open();
    ASSERT_TRUE(zonesShown());
    // The dialog was opened for camera 2: the query carries 2 in its second byte, and the video
    // mask is 1 << 2 = 4.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 0, 0}), bodies(LIVE_MESSAGE_PRIVACY_ZONE).at(0));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 4}), bodies(LIVE_MESSAGE_VIDEO_MASK).at(0));
    EXPECT_EQ(2, dialog->divisor());
    // The picture of 1920 by 1080 is halved to 960 by 540, and the tool bar adds 28 pixels above
    // it.
    EXPECT_EQ(CRect(0, 0, 960, 540 + 28), dialog->getClientRect());
    EXPECT_EQ(CRect(50, 25, 150, 75), dialog->privacyLayer().zones().at(0).shown);
    EXPECT_TRUE(dialog->tool(DovazoredoDlg::kUpdate)->isWindowEnabled());
    EXPECT_EQ(960, dialog->privacyLayer().getClientRect().width());

    // A drag adds a zone of whole cells; the untouched zone goes back exactly as it came.
    auto& layer = dialog->privacyLayer();
    layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(401, 201));
    layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(420, 215));
    layer.mouseUp(0, CPoint(420, 215));
    EXPECT_TRUE(layer.modified);
    // Video frames reach the screen.
    {
        // The answers are shared with the simulated recorder, so they are read under their mutex.
        std::lock_guard<std::mutex> guard(answers->mutex);
        zonerecorder::sendVideo(*recorder.connection(0), 4, *answers);
    }
    ASSERT_TRUE(pumpUntil([&] {
        const QImage shown = dialog->screen().graphics().snapshot();
        // The middle of the 960 by 540 screen; once it is no longer black, a frame has been drawn.
        return !shown.isNull() && shown.pixel(480, 270) != qRgb(0, 0, 0);
    }));
    QImage picture = dialog->widget()->grab().toImage();
    // The grab starts at the tool bar, so the picture begins 28 pixels down. The layer is a window
    // of its own and is blended in by hand to get what a user would see.
    const QImage below = picture.copy(0, 28, 960, 540);
    const QImage composed = composeOverPicture(below, layer.render(), zoneconfig::ZoneLayer::kOpacity);
    composed.save(QString::fromStdString(pngPath("dovazoredo-over-video")));
    dialog->widget()->grab().save(QString::fromStdString(pngPath("dovazoredo-dialog")));

    // Set before the click, because the box may be answered as soon as messages are pumped.
    boxes.answer(QMessageBox::Ok);
    dialog->tool(DovazoredoDlg::kUpdate)->click();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ(L"Updated the privacy zone to remote site.", boxes.texts.back());
    EXPECT_FALSE(layer.modified);
    const auto updates = bodies(LIVE_MESSAGE_PRIVACY_ZONE, 2);
    ASSERT_EQ(2u, updates.size());
    // 120 columns of 8 pixels and 67 rows over 540 (the first four 9 pixels high): the band meets columns
    // 50 to 52 and rows 24 to 26, sent in picture pixels. The body is padded to four bytes.
    const std::vector<uint8_t> expected{2, 2, 2, 0, 100, 0, 50, 0, 200, 0, 100, 0x03, 0x20, 0x01, 0x80, 0, 48, 0, 48, 0};
    // After three leading bytes come 16-bit values, high byte first. The first zone is 100, 50,
    // 200, 100 as received. The new one is 0x0320 = 800 = 50 * 16, 0x0180 = 384 = 24 * 16, and 48
    // = 3 * 16 both ways. The top follows from the row's number and not from its shown edge, which
    // would give 2 * (4 * 9 + 20 * 8) = 392. One zero then pads 19 bytes to 20.
    EXPECT_EQ(expected, updates[1]);
}

// A window manager places the layer where it likes as it shows it (at the dialog's corner, over the tool
// bar): the dialog puts it back over the picture.
TEST_F(DovazoredoDlgTest, ALayerPlacedElsewhereGoesBackOverThePicture) {
    open();
    ASSERT_TRUE(zonesShown());
    zoneconfig::ZoneLayer& layer = dialog->layer();
    const CRect over = layer.getWindowRect();
    EXPECT_EQ(over.topLeft(), dialog->clientToScreen(CPoint(0, 28)));
    // Only the position changes, to the dialog's own corner; the size stays, so the final
    // comparison is about the place alone.
    layer.moveWindow(CRect(dialog->getWindowRect().topLeft(), over.size()), false);
    EXPECT_TRUE(pumpUntil([&] { return layer.getWindowRect() == over; }));
}

TEST_F(DovazoredoDlgTest, RecorderCloseOffersRetryThatConnectsAgain) {
    open();
    ASSERT_TRUE(zonesShown());
    // The role has to be in place before the connection drops, since the timer answers the box as
    // soon as it sees it.
    boxes.answer(QMessageBox::Retry, "dovazoredo-closed-en");
    recorder.connection(0)->close();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
    EXPECT_FALSE(dialog->tool(DovazoredoDlg::kUpdate)->isWindowEnabled());
    // A second connection alone could still be without zones; the visible layer shows that the
    // retry went all the way through.
    ASSERT_TRUE(pumpUntil([&] { return recorder.connectionCount() == 2 && dialog->layer().isWindowVisible(); }));
    EXPECT_EQ(1u, bodies(LIVE_MESSAGE_PRIVACY_ZONE, 1, 1).size());
}

TEST_F(DovazoredoDlgTest, UpdateWithoutASessionKeepsTheChangeAndSaysDisconnected) {
    open();
    ASSERT_TRUE(zonesShown());
    // Ends the session while the window stays open. The flag is then set by hand, which spares the
    // test a drag.
    dialog->shutdown();
    dialog->privacyLayer().modified = true;
    boxes.answer(QMessageBox::Ok);
    dialog->tool(DovazoredoDlg::kUpdate)->click();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ(L"Disconnected.", boxes.texts.back());
    EXPECT_TRUE(dialog->privacyLayer().modified);
    // Yes at the close question cannot send: the dialog stays open.
    boxes.answer(QMessageBox::Yes);
    // The call returns only after its boxes are answered. Two come up here: the question, answered
    // with Yes, and another after it, which makes three texts with the earlier "Disconnected.".
    platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog->isWindowVisible());
    EXPECT_EQ(3u, boxes.texts.size());
    EXPECT_EQ(L"Privacy zone has been modified.\nWould you like to update before quitting?", boxes.texts[1]);
    // Cancel keeps it open, No closes it.
    boxes.answer(QMessageBox::Cancel);
    platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog->isWindowVisible());
    boxes.answer(QMessageBox::No);
    platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->isWindowVisible());
}

TEST_F(DovazoredoDlgTest, InformationForAnotherCameraOrAnImpossibleGridIsIgnored) {
    struct Case {
        int32_t camera;
        int16_t width;
        uint8_t cell;
    };
    size_t index = 0;
    // The first case answers for camera 5 while the dialog asks for camera 2. The second has a
    // negative width. The third, with a height of 2 and cells of one pixel, makes 32001 * 2 =
    // 64002 cells, two above the 64000 that acceptsGrid() still takes.
    for (const Case c : {Case{5, 704, 16}, Case{-1, -704, 16}, Case{-1, 32001, 1}}) {
        {
            std::lock_guard<std::mutex> guard(answers->mutex);
            answers->privacy.camera = c.camera;
            answers->privacy.width = c.width;
            answers->privacy.height = 2;
            answers->privacy.cellWidth = c.cell;
            answers->privacy.cellHeight = c.cell;
        }
        open();
        ASSERT_TRUE(pumpUntil([&] { return dialog->sessionHandle() != -1; }));
        // Makes sure the query was sent, so that an empty dialog is not just one that never asked.
        // Each case opens a new connection, which index counts.
        ASSERT_EQ(1u, bodies(LIVE_MESSAGE_PRIVACY_ZONE, 1, index++).size());
        // Nothing marks an ignored answer, so the test pumps for 300 ms to give a wrong reaction
        // time to show. The result is false by design and is not looked at.
        pumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_FALSE(dialog->layer().isWindowVisible());
        EXPECT_FALSE(dialog->tool(DovazoredoDlg::kAdd)->isWindowEnabled());
        TearDown();
    }
}

TEST_F(DovazoredoDlgTest, TextsFollowTheLanguage) {
    struct Case {
        const char* lang;
        const wchar_t* title;
        const wchar_t* tip;
    };
    for (const Case& c : {Case{"en_US.UTF-8", L"Privacy Zone Configurator - 127.0.0.1", L"Activate the privacy zone."},
                          Case{"ja_JP.UTF-8", L"プライバシーマスク範囲設定 - 127.0.0.1", L"プライバシーマスク範囲を有効にします。"},
                          Case{"ko_KR.UTF-8", L"프라이버시 영역 설정 - 127.0.0.1", L"프라이버시 영역을 활성화 합니다."},
                          Case{"de_DE.UTF-8", L"Privacy Zone Configurator - 127.0.0.1", L"Activate the privacy zone."}}) {
        // Has to come before open(), as the dialog's texts are checked right after it is made.
        // German stands for a language without texts of its own and gets the English ones.
        LanguageScope scope(c.lang);
        // The wrong password makes the login fail, which brings up the box checked below.
        open(2, "wrong");
        EXPECT_EQ(c.title, dialog->getWindowText());
        EXPECT_EQ(c.tip, dialog->toolTips().getText(dialog->tool(DovazoredoDlg::kAdd)));
        // The title bar and the tips as the window manager and the tip window show them.
        QImage texts(520, 150, QImage::Format_RGB32);
        texts.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&texts);
            painter.setFont(dialog->widget()->font());
            // Baselines at 20 for the title and at 50, 80, 110 and 140 for the four tips, all
            // within the image's 150 rows.
            int y = 20;
            painter.drawText(8, y, QString::fromStdWString(dialog->getWindowText()));
            for (uint32_t id : {DovazoredoDlg::kAdd, DovazoredoDlg::kRemove, DovazoredoDlg::kReload, DovazoredoDlg::kUpdate}) {
                y += 30;
                painter.drawText(8, y, QString::fromStdWString(dialog->toolTips().getText(dialog->tool(id))));
            }
        }
        texts.save(QString::fromStdString(pngPath(std::string("dovazoredo-texts-") + std::string(c.lang).substr(0, 2))));
        boxes.texts.clear();
        boxes.answer(QMessageBox::Cancel, std::string("dovazoredo-login-") + std::string(c.lang).substr(0, 2));
        ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.empty(); }));
        EXPECT_EQ(zoneconfig::loadString(2020, dialog->language()), boxes.texts.back());
        TearDown();
    }
}

TEST_F(DovazoredoDlgTest, AnAddressThatDoesNotResolveOffersRetry) {
    info = commandLine(recorder.port(), 2);
    // The top-level name "invalid" is reserved and never resolves, so the test needs no network.
    // The dialog is made by hand because open() would put the recorder's address back.
    info.address = L"no-such-host.invalid";
    dialog = std::make_unique<DovazoredoDlg>(info);
    boxes.answer(QMessageBox::Retry);
    ASSERT_TRUE(dialog->create(102));
    dialog->showWindow(platform::ui::SW_SHOW);
    // Retry stays the answer for every box, so a second box proves that the first Retry led to
    // another attempt.
    ASSERT_TRUE(pumpUntil([&] { return boxes.texts.size() >= 2; }));
    EXPECT_EQ(L"Remote site not found.", boxes.texts[0]);
    EXPECT_FALSE(dialog->isConnectedFlag());
    boxes.answer(QMessageBox::Cancel);
    // No messages are pumped between the new answer and this count, so the next text belongs to a
    // box answered with Cancel.
    const size_t shown = boxes.texts.size();
    ASSERT_TRUE(pumpUntil([&] { return boxes.texts.size() > shown; }));
    EXPECT_FALSE(dialog->isWindowVisible());
}

TEST_F(DovazoredoDlgTest, EscapeAndEnterDoNothingAndAnUnchangedLayerClosesAtOnce) {
    open();
    ASSERT_TRUE(zonesShown());
    // An ordinary dialog would take these keys as Cancel and OK and close.
    for (const uint32_t key : {platform::ui::VK_ESCAPE, platform::ui::VK_RETURN}) {
        platform::ui::sendMessage(dialog->handle(), platform::ui::WM_KEYDOWN, key, 0);
        EXPECT_TRUE(dialog->isWindowVisible());
    }
    platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->isWindowVisible());
    // With no change made there is nothing to ask about, so closing brings up no question.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DovazoredoDlgTest, TheStartersLanguageOutranksTheLocaleUpToTheCloseQuestionsButtons) {
    struct Case {
        const char* lang;
        int32_t starter;
        const wchar_t* title;
        std::vector<std::wstring> buttons;
        const char* png;
    };
    // Locale and starter disagree in both cases, so a title or button that followed the locale
    // would show. The button texts are listed in sorted order, as BoxAnswerer keeps them.
    for (const Case& c : {Case{"en_US.UTF-8", 1042, L"프라이버시 영역 설정 - 127.0.0.1", {L"아니요", L"예", L"취소"},
                               "dovazoredo-question-ko"},
                          Case{"ko_KR.UTF-8", 1033, L"Privacy Zone Configurator - 127.0.0.1", {L"Cancel", L"No", L"Yes"},
                               "dovazoredo-question-en"}}) {
        LanguageScope scope(c.lang);
        // As the program's start does with its command line.
        zoneconfig::useToolLanguageInStandardControls(zoneconfig::toolLanguage(c.starter));
        info = commandLine(recorder.port(), 2);
        info.language = c.starter;
        dialog = std::make_unique<DovazoredoDlg>(info);
        ASSERT_TRUE(dialog->create(102));
        dialog->showWindow(platform::ui::SW_SHOW);
        ASSERT_TRUE(zonesShown());
        EXPECT_EQ(c.title, dialog->getWindowText());
        // Without a change the dialog would close without the question whose buttons are checked
        // here.
        dialog->privacyLayer().modified = true;
        boxes.answer(QMessageBox::No, c.png);
        platform::ui::sendMessage(dialog->handle(), platform::ui::WM_CLOSE, 0, 0);
        EXPECT_FALSE(dialog->isWindowVisible());
        EXPECT_EQ(c.buttons, boxes.buttons);
        TearDown();
    }
    // The language of the standard controls is set apart from any dialog and outlives them, so it
    // is cleared for the tests that follow.
    platform::ui::setControlLanguage({});
}

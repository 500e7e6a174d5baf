// The recorder's setup screen and the titles dialog: pictures put together from JPEG pieces, rendered to
// PNG; the titles the operator edits.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <cstring>

#include "TestPictures.h"
#include "platform/ui/Button.h"
#include "platform/ui/Wnd.h"
#include "zirovezo/RemoteSetupDialog.h"
#include "zirovezo/TitlesDialog.h"

using namespace platform::ui;

namespace {

using testpictures::jpegOf;
using testpictures::near;
using testpictures::pngPath;

class RemoteSetupDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_owner.create(L"", L"", WS_POPUP | WS_VISIBLE, platform::gfx::CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(_dialog.createOver(_owner, nullptr));
    }

    CWnd _owner;
    RemoteSetupDialog _dialog;
};

} // namespace

TEST_F(RemoteSetupDialogTest, PiecesMakeTheScreenAndShowIt) {
    const auto red = jpegOf(160, 120, QColor(200, 0, 0));
    const auto blue = jpegOf(160, 120, QColor(0, 0, 200));
    // Before any size a piece has nowhere to go.
    EXPECT_FALSE(_dialog.drawScreenPiece(0, 0, red.data(), red.size()));
    EXPECT_FALSE(_dialog.isWindowVisible());
    EXPECT_FALSE(_dialog.isInputEnabled());

    ASSERT_TRUE(_dialog.setScreenSize(320, 240));
    ASSERT_TRUE(_dialog.drawScreenPiece(0, 0, red.data(), red.size()));
    ASSERT_TRUE(_dialog.drawScreenPiece(160, 120, blue.data(), blue.size()));
    const std::vector<uint8_t> broken = {0xFF, 0xD8, 0x00};
    EXPECT_FALSE(_dialog.drawScreenPiece(0, 120, broken.data(), broken.size()));
    _dialog.moveWindow(platform::gfx::CRect(0, 0, 320, 240));
    _dialog.showScreen();
    EXPECT_TRUE(_dialog.isWindowVisible());
    EXPECT_TRUE(_dialog.isInputEnabled());

    const QImage picture = _dialog.screenPicture();
    EXPECT_TRUE(near(picture.pixel(10, 10), qRgb(200, 0, 0)));
    EXPECT_TRUE(near(picture.pixel(80, 60), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(picture.pixel(310, 230), qRgb(0, 0, 200)));
    // The parts no piece covered show the filled background, not the key colour that would let the live
    // wall show through.
    EXPECT_EQ(picture.pixel(300, 10), RemoteSetupDialog::kOpaqueBackground);
    EXPECT_EQ(picture.pixel(10, 230), RemoteSetupDialog::kOpaqueBackground);

    const std::string path = pngPath("remote-setup-screen");
    ASSERT_TRUE(renderToPng(_dialog, path));
    const QImage rendered(QString::fromStdString(path));
    ASSERT_EQ(rendered.size(), QSize(320, 240));
    EXPECT_TRUE(near(rendered.pixel(10, 10), qRgb(200, 0, 0)));
    EXPECT_TRUE(near(rendered.pixel(310, 230), qRgb(0, 0, 200)));
    EXPECT_EQ(rendered.pixel(300, 10) & 0xFFFFFF, RemoteSetupDialog::kOpaqueBackground & 0xFFFFFF);
}

TEST_F(RemoteSetupDialogTest, ScreenSizes) {
    ASSERT_TRUE(_dialog.setScreenSize(320, 240));
    // A smaller screen keeps the larger picture; the size follows the recorder.
    ASSERT_TRUE(_dialog.setScreenSize(200, 100));
    EXPECT_EQ(_dialog.screenPicture().size(), QSize(320, 240));
    EXPECT_EQ(_dialog.screenWidth(), 200);
    EXPECT_EQ(_dialog.screenHeight(), 100);
    // A larger one makes a new picture.
    ASSERT_TRUE(_dialog.setScreenSize(640, 480));
    EXPECT_EQ(_dialog.screenPicture().size(), QSize(640, 480));
    // Sizes beyond 4096 x 4096 are refused and change nothing.
    for (const auto& size : {std::pair<uint32_t, uint32_t>{4097, 10}, {10, 4097}, {0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        EXPECT_FALSE(_dialog.setScreenSize(size.first, size.second));
        EXPECT_EQ(_dialog.screenWidth(), 640);
        EXPECT_EQ(_dialog.screenPicture().size(), QSize(640, 480));
    }
    EXPECT_TRUE(_dialog.setScreenSize(4096, 4096));
}

namespace {

TitleInfo titlesOf(uint8_t count, std::initializer_list<const char*> titles) {
    TitleInfo info;
    info.bytes[0] = 7;
    info.bytes[1] = count;
    int32_t i = 0;
    for (const char* title : titles) info.setTitle(i++, title);
    return info;
}

std::string titleAt(const TitleInfo& info, int32_t i) {
    return std::string(info.titles[i], strnlen(info.titles[i], TitleInfo::kTitleSize + 1));
}

// Runs the dialog, does the step once it shows and ends it with the button.
intptr_t runTitles(TitlesDialog& dialog, std::function<void()> step, uint32_t button) {
    QTimer::singleShot(0, [&dialog, step, button] {
        ASSERT_TRUE(dialog.isWindowVisible());
        step();
        static_cast<CButton*>(dialog.getDlgItem(button))->click();
    });
    return dialog.doModal();
}

} // namespace

TEST(TitlesDialogTest, EditsTheRecordersCameras) {
    TitlesDialog dialog(1033, titlesOf(4, {"Gate", "Yard", "\xEB\xAC\xB8", "Hall"}));
    const intptr_t result = runTitles(dialog, [&] {
        EXPECT_EQ(dialog.getWindowText(), L"Title");
        EXPECT_EQ(dialog.getDlgItemText(IDOK), L"OK");
        EXPECT_EQ(dialog.getDlgItemText(IDCANCEL), L"Cancel");
        EXPECT_EQ(dialog.getDlgItemText(301), L"Gate");
        EXPECT_EQ(dialog.getDlgItemText(303), L"\uBB38");
        for (uint32_t id = 301; id <= 316; ++id) EXPECT_EQ(dialog.getDlgItem(id)->isWindowEnabled(), id < 305) << id;
        ASSERT_TRUE(renderToPng(dialog, pngPath("titles-dialog")));
        dialog.setDlgItemText(302, L"Parking");
        // Sixteen three-byte characters do not fit 32 bytes: the title ends at the last whole one.
        dialog.setDlgItemText(304, std::wstring(16, L'\uD55C'));
    }, IDOK);
    EXPECT_EQ(result, IDOK);
    const TitleInfo& titles = dialog.titles();
    EXPECT_EQ(titleAt(titles, 0), "Gate");
    EXPECT_EQ(titleAt(titles, 1), "Parking");
    EXPECT_EQ(titleAt(titles, 3).size(), 30u);
    EXPECT_EQ(titleAt(titles, 3).substr(0, 3), "\xED\x95\x9C");
    EXPECT_EQ(titles.bytes[0], 7);
}

// A recorder's title longer than an edit takes when typed is shown whole and sent back unchanged.
TEST(TitlesDialogTest, ALongerTitleIsKeptWhole) {
    const std::string title = "Loading dock north";
    TitlesDialog dialog(1033, titlesOf(1, {title.c_str()}));
    EXPECT_EQ(runTitles(dialog, [&] { EXPECT_EQ(dialog.getDlgItemText(301), L"Loading dock north"); }, IDOK), IDOK);
    EXPECT_EQ(titleAt(dialog.titles(), 0), title);
}

TEST(TitlesDialogTest, CountsAndCancel) {
    // No cameras: every edit disabled, the record unchanged by OK.
    TitlesDialog none(1033, titlesOf(0, {"Kept"}));
    EXPECT_EQ(runTitles(none, [&] {
        for (uint32_t id = 301; id <= 316; ++id) EXPECT_FALSE(none.getDlgItem(id)->isWindowEnabled());
    }, IDOK), IDOK);
    EXPECT_EQ(titleAt(none.titles(), 0), "Kept");

    // A count above 16 reads as 16.
    TitlesDialog many(1033, titlesOf(200, {}));
    EXPECT_EQ(many.cameraCount(), 16);
    EXPECT_EQ(runTitles(many, [&] {
        for (uint32_t id = 301; id <= 316; ++id) EXPECT_TRUE(many.getDlgItem(id)->isWindowEnabled());
        many.setDlgItemText(316, L"Last");
    }, IDOK), IDOK);
    EXPECT_EQ(titleAt(many.titles(), 15), "Last");

    // Cancel takes nothing.
    TitlesDialog cancelled(1042, titlesOf(2, {"One", "Two"}));
    EXPECT_EQ(runTitles(cancelled, [&] { cancelled.setDlgItemText(301, L"Changed"); }, IDCANCEL), IDCANCEL);
    EXPECT_EQ(titleAt(cancelled.titles(), 0), "One");
}

// The progress dialog: percentages and file counts held to the bar, Cancel turning into Close, Escape,
// results and updates made while no dialog is shown.
#include <QTest>

#include "fixtures/PanelFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/backup/ProgressDialog.h"

using namespace platform::ui;
using uikit_test::pump;

namespace {
// Both numbers are handed to configure and later looked for at the parent. They must differ,
// because posted() tells messages apart by number alone.
constexpr uint32_t kInitialMessage = 0x518;
constexpr uint32_t kCancelMessage = 0x517;

class ProgressDialogTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
    // Runs the dialog configured in the mode; the step runs once it shows, then Close ends it.
    intptr_t run(bool percentMode, std::function<void(ProgressDialog&)> step) {
        // Each run gets a new dialog, so a second run in the same test starts without the counts
        // and texts of the first.
        _dialog = std::make_unique<ProgressDialog>(_parent);
        _dialog->configure(L"Backup", L"site 1", kInitialMessage, kCancelMessage, percentMode);
        // Registered before doModal, which does not return until the dialog has ended.
        whenShown<ProgressDialog>([step](ProgressDialog& open) {
            // The step has to finish with showResult or showStopped. Until one of them, or a
            // cancel, brings up Close, the IDOK below is ignored and doModal would not return.
            step(open);
            sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
        });
        return _dialog->doModal();
    }
    static std::wstring progressText(ProgressDialog& dialog) {
        return dialog.getDlgItemText(ProgressDialog::kProgressTextId);
    }
    // Visibility is asked apart from the text because clearProgress hides the control.
    static bool progressTextShown(ProgressDialog& dialog) {
        return dialog.getDlgItem(ProgressDialog::kProgressTextId)->isWindowVisible();
    }
    int posted(uint32_t message) const {
        return static_cast<int>(std::count_if(_parent->panelMessages.begin(), _parent->panelMessages.end(),
                                              [message](const PanelMessage& m) { return m.message == message; }));
    }
    std::unique_ptr<ProgressDialog> _dialog;
};
} // namespace

TEST_F(ProgressDialogTest, FileCountsAndPercentagesMoveTheBarWithinItsRange) {
    struct Case {
        int32_t total, done;
        std::wstring text;
        int32_t bar;
    };
    // The bar is the whole percentage, cut rather than rounded: 3 of 8 is 37.5 and gives 37. A
    // total of 0 must not be divided by, 5 of 3 is held to 100 and -2 of 7 to 0. In the
    // two-billion case, done * 100 does not fit in 32 bits, and rounding would show 100 before the
    // last file. The text keeps the counts as they were given.
    const std::vector<Case> counts = {{0, 0, L"0 / 0 files", 0},
                                      {8, 3, L"3 / 8 files", 37},
                                      {8, 8, L"8 / 8 files", 100},
                                      {3, 5, L"5 / 3 files", 100},
                                      {2000000000, 1999999999, L"1999999999 / 2000000000 files", 99},
                                      {7, -2, L"-2 / 7 files", 0}};
    // Unlike the file counts, a percentage is limited in the text too: 250 reads 100% and -5 reads
    // 0%.
    const std::vector<std::pair<int32_t, std::wstring>> percents = {{37, L"37%"}, {250, L"100%"}, {-5, L"0%"}};
    EXPECT_EQ(run(false, [&](ProgressDialog& open) {
                  EXPECT_EQ(progressText(open), L"0 / 0 files");
                  for (const Case& c : counts) {
                      open.setFileCount(c.total, c.done);
                      EXPECT_EQ(progressText(open), c.text) << c.done << " of " << c.total;
                      EXPECT_EQ(open.bar().getPos(), c.bar) << c.done << " of " << c.total;
                      EXPECT_FALSE(open.percentMode());
                  }
                  for (const auto& [percent, text] : percents) {
                      // The dialog was configured for file counts; the kind of the latest update
                      // decides the mode, so this call switches it to percentages.
                      open.setPercent(percent);
                      EXPECT_EQ(progressText(open), text);
                      EXPECT_EQ(open.bar().getPos(), std::clamp(percent, 0, 100));
                  }
                  EXPECT_TRUE(open.percentMode());
                  open.clearProgress();
                  EXPECT_FALSE(progressTextShown(open));
                  EXPECT_EQ(open.bar().getPos(), 0);
                  // The next update after clearProgress brings the text back into view.
                  open.setPercent(5);
                  EXPECT_TRUE(progressTextShown(open));
                  // Close is hidden while running: Enter does not end the dialog.
                  sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
                  EXPECT_TRUE(open.isWindowVisible());
                  // Needed for the run to end: it shows Close, and the IDOK sent after the step is
                  // then accepted.
                  open.showStopped(L"Stopped");
              }),
              IDOK);
}

TEST_F(ProgressDialogTest, EscapeCancelsOnceAndTheResultFillsTheBar) {
    EXPECT_EQ(run(false, [&](ProgressDialog& open) {
                  EXPECT_TRUE(open.cancelButton()->isWindowVisible());
                  EXPECT_FALSE(open.closeButton()->isWindowVisible());
                  EXPECT_EQ(open.cancelButton()->getText(), L"Cancel");
                  EXPECT_EQ(open.closeButton()->getText(), L"Close");
                  open.setFileCount(8, 3);
                  png(open, "progress_files_en");
                  // The first Escape cancels and swaps Cancel for Close. The second must neither
                  // close the dialog nor ask for the cancel again, which the count of one cancel
                  // message after the run confirms.
                  for (int i = 0; i < 2; ++i) {
                      QTest::keyClick(open.widget(), Qt::Key_Escape);
                  }
                  pump();
                  EXPECT_TRUE(open.isWindowVisible());
                  EXPECT_FALSE(open.cancelButton()->isWindowVisible());
                  EXPECT_TRUE(open.closeButton()->isWindowVisible());
                  // Success completes the count from the last known total, so 3 of 8 becomes 8 of
                  // 8 even though no further update came. A null second line leaves that text
                  // empty.
                  open.showResult(true, L"Done", nullptr);
                  EXPECT_EQ(progressText(open), L"8 / 8 files");
                  EXPECT_EQ(open.bar().getPos(), 100);
                  EXPECT_EQ(open.getDlgItemText(ProgressDialog::kFirstLineId), L"Done");
                  EXPECT_EQ(open.getDlgItemText(ProgressDialog::kSecondLineId), L"");
                  png(open, "progress_result_en");
              }),
              IDOK);
    EXPECT_EQ(posted(kInitialMessage), 1);
    EXPECT_EQ(posted(kCancelMessage), 1);
    // The file counts in Korean, for the picture.
    useEdition("DIVEZ11", kKorean);
    EXPECT_EQ(run(false, [&](ProgressDialog& open) {
                  open.setFileCount(8, 3);
                  png(open, "progress_files_ko");
                  open.showResult(true, L"Done", nullptr);
              }),
              IDOK);
}

TEST_F(ProgressDialogTest, APercentResultShowsAHundredAndAFailureKeepsTheProgress) {
    for (int32_t language : {kEnglish, kKorean}) {
        useEdition("DIVEZ11", language);
        EXPECT_EQ(run(true, [&](ProgressDialog& open) {
                      EXPECT_EQ(progressText(open), L"0%");
                      open.setPercent(42);
                      png(open, language == kEnglish ? "progress_percent_en" : "progress_percent_ko");
                      // A failure leaves the progress where it stopped, so the user still sees how
                      // far it got: 42% stays.
                      open.showResult(false, L"Failed", L"disk full");
                      EXPECT_EQ(progressText(open), L"42%");
                      EXPECT_EQ(open.getDlgItemText(ProgressDialog::kSecondLineId), L"disk full");
                      // A later result replaces an earlier one, and success alone moves the
                      // percentage to 100.
                      open.showResult(true, L"Done", L"");
                      EXPECT_EQ(progressText(open), L"100%");
                      if (language == kKorean) png(open, "progress_result_ko");
                  }),
                  IDOK);
    }
}

TEST_F(ProgressDialogTest, UpdatesWithoutAShownDialogChangeNothing) {
    ProgressDialog dialog(_parent);
    // An initial message of 0 means that none is posted when the dialog shows.
    dialog.configure(L"Import", L"", 0, kCancelMessage, true);
    dialog.setFileCount(8, 3);
    dialog.setPercent(50);
    dialog.clearProgress();
    dialog.showResult(true, L"Done", nullptr);
    dialog.showStopped(L"Stopped");
    dialog.refreshTexts();
    EXPECT_TRUE(dialog.percentMode());
    // None of the updates may create the window as a side effect.
    EXPECT_EQ(dialog.getSafeHwnd(), 0u);
    // Nothing from the last run reaches the next: it starts at 0% with Cancel, and no initial message.
    whenShown<ProgressDialog>([](ProgressDialog& open) {
        // The dialog is not configured again before it is shown, so 0% proves that the earlier 50
        // and the success result were not kept for display.
        EXPECT_EQ(progressText(open), L"0%");
        EXPECT_TRUE(open.cancelButton()->isWindowVisible());
        open.showStopped(L"Stopped");
        sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    // After doModal the window is gone again, and a late update must still be accepted.
    dialog.setPercent(70);
    EXPECT_EQ(posted(kInitialMessage), 0);
}

TEST_F(ProgressDialogTest, TheEnabledCloseButtonReadsWhiteAndADisabledOneDim) {
    // The brightest pixel of the button's caption, inside its one-pixel border.
    const auto brightest = [](const QImage& image) {
        int value = 0;
        // Two pixels are skipped on each side, which leaves out the border. value() is the largest
        // of red, green and blue on a scale of 0 to 255, so white text reads near 255 whatever the
        // background.
        for (int y = 2; y < image.height() - 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x) {
                value = std::max(value, image.pixelColor(x, y).value());
            }
        }
        return value;
    };
    EXPECT_EQ(run(false, [&](ProgressDialog& open) {
                  // Close is hidden while the backup runs, so a result has to come first to put it
                  // on view.
                  open.showResult(true, L"Done", nullptr);
                  ColorButton& close = *open.closeButton();
                  // The limits lie far apart, 200 against 0x70 (112), so smoothed text edges and
                  // font differences do not blur the two states.
                  EXPECT_GE(brightest(png(close, "progress_close_enabled")), 200);
                  close.enableWindow(false);
                  EXPECT_LE(brightest(png(close, "progress_close_disabled")), 0x70);
                  close.enableWindow(true);
              }),
              IDOK);
}

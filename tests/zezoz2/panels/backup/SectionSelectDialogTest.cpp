// The backup section choice: running numbers in the order of the section values, OK and closing.
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QScrollBar>

#include "fixtures/PanelFixture.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/backup/SectionSelectDialog.h"

using namespace platform::ui;

namespace {
class SectionSelectDialogTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
};

// Reads the lines from top to bottom as the list holds them, so a comparison checks their order as
// well.
std::vector<std::wstring> lines(SectionSelectDialog& dialog) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < dialog.list().getCount(); ++i) texts.push_back(dialog.list().getText(i));
    return texts;
}
} // namespace

TEST_F(SectionSelectDialogTest, TheLinesFollowTheSectionValuesAndOkAnswersTheChosenOne) {
    struct Case {
        int selected; // -1: none
        int32_t answer;
    };
    // numbered() gives out numbers by position in its input: 7 is 1, 3 is 2 and 9 is 3. The list
    // is then sorted by section value, 3, 7, 9, which is why the lines read 2, 1, 3. Choosing the
    // top line therefore answers section 3, not section 7.
    for (const Case& c : {Case{0, 3}, Case{2, 9}, Case{1, 7}, Case{-1, 3}}) {
        SectionSelectDialog dialog(SectionSelectDialog::numbered({7, 3, 9}), _parent);
        std::vector<std::wstring> shown;
        std::wstring caption;
        whenShown<SectionSelectDialog>([&](SectionSelectDialog& open) {
            shown = lines(open);
            caption = open.getWindowText();
            // With -1 the selection stays as the dialog opened it. The expected answer 3 shows
            // that the first line is chosen from the start.
            if (c.selected >= 0) open.list().setCurSel(c.selected);
            if (c.selected == 0) png(open, "section_select_en");
            sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.doModal(), IDOK);
        // The lines and the caption were copied while the dialog was open, since its controls can
        // be read only then.
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"2", L"1", L"3"}));
        EXPECT_EQ(caption, L"Backup");
        EXPECT_EQ(dialog.chosenSection(), c.answer) << "line " << c.selected;
    }
}

TEST_F(SectionSelectDialogTest, ClosingAnswersNothingAndAnEmptyListAnswersZero) {
    useEdition("DIVEZ11", kKorean);
    SectionSelectDialog closed(SectionSelectDialog::numbered({7, 3, 9}), _parent);
    whenShown<SectionSelectDialog>([](SectionSelectDialog& open) {
        // Section 9 is selected before the cancel, so the 0 below shows that a selection counts
        // only once OK confirms it.
        open.list().setCurSel(2);
        png(open, "section_select_ko");
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(closed.doModal(), IDCANCEL);
    EXPECT_EQ(closed.chosenSection(), 0);

    SectionSelectDialog empty({}, _parent);
    whenShown<SectionSelectDialog>([](SectionSelectDialog& open) { sendMessage(open.handle(), WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(empty.doModal(), IDOK);
    // OK on an empty list also gives 0, so a caller cannot take IDOK alone as proof that a section
    // was chosen.
    EXPECT_EQ(empty.chosenSection(), 0);
}

TEST_F(SectionSelectDialogTest, EachLineShowsItsSectionsTimesAndTheDialogWidensToShowThemAndItsCaption) {
    const auto at = [](int hour, int minute, int second) { return DateTime(2024, 3, 5, hour, minute, second, 0); };
    // The spans are keyed by section value, not by running number. Section 9 has none, so its line
    // is the bare number 3.
    const std::map<int32_t, Interval> spans = {{7, Interval(at(10, 0, 0), at(10, 59, 59))},
                                               {3, Interval(at(13, 0, 0), at(13, 30, 5))}};
    struct Case {
        int32_t language;
        int32_t timeFormat;
        std::vector<std::wstring> lines;
        const char* picture;
    };
    // Each case lists its lines by running number, that is sections 7, 3 and 9; the check in the
    // dialog puts them into display order.
    const Case cases[] = {
        {kEnglish, 0, {L"1   10:00:00 AM ~ 10:59:59 AM", L"2   01:00:00 PM ~ 01:30:05 PM", L"3"}, "section_times_en"},
        {kKorean, 1, {L"1   10:00:00 ~ 10:59:59", L"2   13:00:00 ~ 13:30:05", L"3"}, "section_times_ko"},
    };
    for (const Case& c : cases) {
        useEdition("DIVEZ11", c.language);
        AppConstants::getInstance()->setTimeFormatId(c.timeFormat);
        SectionSelectDialog dialog(SectionSelectDialog::numbered({7, 3, 9}, spans), _parent);
        // Set back before the dialog is shown: the lines must have taken the time format when they
        // were built, not when they are displayed. AppConstants is shared, so a format left behind
        // would also reach later tests.
        AppConstants::getInstance()->setTimeFormatId(0);
        whenShown<SectionSelectDialog>([&](SectionSelectDialog& open) {
            // In the order of the section values: 3, 7, 9.
            EXPECT_EQ(lines(open), (std::vector<std::wstring>{c.lines[1], c.lines[0], c.lines[2]}));
            auto* view = qobject_cast<QAbstractScrollArea*>(open.list().widget());
            ASSERT_NE(view, nullptr);
            const QFontMetrics metrics(view->font());
            for (const std::wstring& line : c.lines) {
                // The text is measured with the list's own font against the visible width inside
                // its frame, so a line that passes is not cut off at the right.
                EXPECT_LE(metrics.horizontalAdvance(QString::fromStdWString(line)), view->viewport()->width())
                    << "cut: " << std::string(line.begin(), line.end());
            }
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            // Wider than the template's 64 units, as high.
            EXPECT_GT(open.getClientRect().width(), dialogUnits(0, 0, 64, 110).width());
            EXPECT_EQ(open.getClientRect().height(), dialogUnits(0, 0, 64, 110).height());
            png(open, c.picture);
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        dialog.doModal();
    }
}

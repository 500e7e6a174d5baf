// The backup section choice: running numbers in the order of the section values, OK and closing.
#include "fixtures/PanelFixture.h"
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
    for (const Case& c : {Case{0, 3}, Case{2, 9}, Case{1, 7}, Case{-1, 3}}) {
        SectionSelectDialog dialog(SectionSelectDialog::numbered({7, 3, 9}), _parent);
        std::vector<std::wstring> shown;
        std::wstring caption;
        whenShown<SectionSelectDialog>([&](SectionSelectDialog& open) {
            shown = lines(open);
            caption = open.getWindowText();
            if (c.selected >= 0) open.list().setCurSel(c.selected);
            if (c.selected == 0) png(open, "section_select_en");
            sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"2", L"1", L"3"}));
        EXPECT_EQ(caption, L"Backup");
        EXPECT_EQ(dialog.chosenSection(), c.answer) << "line " << c.selected;
    }
}

TEST_F(SectionSelectDialogTest, ClosingAnswersNothingAndAnEmptyListAnswersZero) {
    useEdition("DIVEZ11", kKorean);
    SectionSelectDialog closed(SectionSelectDialog::numbered({7, 3, 9}), _parent);
    whenShown<SectionSelectDialog>([](SectionSelectDialog& open) {
        open.list().setCurSel(2);
        png(open, "section_select_ko");
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(closed.doModal(), IDCANCEL);
    EXPECT_EQ(closed.chosenSection(), 0);

    SectionSelectDialog empty({}, _parent);
    whenShown<SectionSelectDialog>([](SectionSelectDialog& open) { sendMessage(open.handle(), WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(empty.doModal(), IDOK);
    EXPECT_EQ(empty.chosenSection(), 0);
}

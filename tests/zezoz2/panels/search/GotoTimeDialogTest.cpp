// The go-to-time dialog: both clock formats, typed keys, the wheel, OK and Cancel.
#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <QWheelEvent>

#include "fixtures/PanelFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/StandardTexts.h"
#include "uikit/AppConstants.h"
#include "uikit/StandardTextSource.h"
#include "zezoz2/panels/search/GotoTimeDialog.h"

using namespace platform::ui;

namespace {
// Opens the go-to-time dialog modally and operates its picker from inside, comparing the text
// shown and the time it answers. Since doModal() blocks until the dialog closes, a test first
// registers a callback with whenShown, and that callback types, turns the wheel and finally ends
// the dialog. Results travel back through captured local variables or through the dialog's time
// member, which are checked after doModal() returns.
const Date kDay(2024, 3, 5);

class GotoTimeDialogTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
    // Both settings are global: one test ties the standard controls to the language table, so the
    // control language is reset together with the clock format.
    void TearDown() override {
        AppConstants::getInstance()->setTimeFormatId(0);
        platform::ui::setControlLanguage({});
    }
    // Gives null if the picker's widget is not a QDateTimeEdit; the tests rely on it being one for
    // access to its sections.
    static QDateTimeEdit* editOf(GotoTimeDialog& dialog) {
        return qobject_cast<QDateTimeEdit*>(dialog.picker().widget());
    }
    static void wheel(QDateTimeEdit* edit, int delta) {
        const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
        // The angle is in eighths of a degree, so 120 is one notch of an ordinary wheel. sendEvent
        // delivers at once, which allows the event to live on the stack and the text to be read
        // directly afterwards.
        QWheelEvent event(at, edit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &event);
    }
};
} // namespace

TEST_F(GotoTimeDialogTest, TypedTimeIn24HourFormat) {
    AppConstants::getInstance()->setTimeFormatId(1);
    GotoTimeDialog dialog(kDay, Time(9, 15, 0, 0), _parent);
    QString shown;
    std::wstring title;
    // Must be registered before doModal(), and has to end the dialog itself, or doModal() would
    // not return.
    whenShown<GotoTimeDialog>([&shown, &title](GotoTimeDialog& open) {
        QDateTimeEdit* edit = editOf(open);
        shown = edit->text();
        title = open.getWindowText();
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        // Starts in the hour section, and the edit moves on as a section fills up: 10, 00 and 03
        // become 10:00:03 without typing any separators.
        QTest::keyClicks(edit, "100003");
        // Return in the edit has to reach the dialog as OK, which the IDOK result confirms.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(shown, QStringLiteral("09:15:00"));
    EXPECT_EQ(dialog.time, Time(10, 0, 3, 0));
    EXPECT_EQ(title, L"Go to Time");
}

TEST_F(GotoTimeDialogTest, TwelveHourFormatShowsTheHalfOfTheDayAndAnswersTheDaysTime) {
    AppConstants::getInstance()->setTimeFormatId(0);
    GotoTimeDialog dialog(kDay, Time(15, 30, 0, 0), _parent);
    QString shown;
    whenShown<GotoTimeDialog>([&shown](GotoTimeDialog& open) {
        shown = editOf(open)->text();
        png(open, "goto_time_12h_en");
        sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(shown, QStringLiteral("03:30:00 PM"));
    // The display drops to 03:30 with PM, but the answer must stay on the 24-hour scale at 15:30.
    EXPECT_EQ(dialog.time, Time(15, 30, 0, 0));
}

TEST_F(GotoTimeDialogTest, CancelKeepsTheTime) {
    // Replaces the English edition chosen in SetUp before the dialog is created.
    useEdition("DIVEZ11", kKorean);
    AppConstants::getInstance()->setTimeFormatId(1);
    GotoTimeDialog dialog(kDay, Time(8, 0, 0, 0), _parent);
    whenShown<GotoTimeDialog>([](GotoTimeDialog& open) {
        QDateTimeEdit* edit = editOf(open);
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        // Changes the hour in the edit to something other than 8, so the final check proves that
        // Cancel discards it.
        QTest::keyClicks(edit, "11");
        png(open, "goto_time_24h_ko");
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(dialog.time, Time(8, 0, 0, 0));
}

TEST_F(GotoTimeDialogTest, TheWheelsDirectionDecidesTheStep) {
    AppConstants::getInstance()->setTimeFormatId(1);
    GotoTimeDialog dialog(kDay, Time(8, 30, 0, 0), _parent);
    std::vector<QString> texts;
    whenShown<GotoTimeDialog>([&texts](GotoTimeDialog& open) {
        QDateTimeEdit* edit = editOf(open);
        edit->setFocus();
        edit->setCurrentSection(QDateTimeEdit::MinuteSection);
        wheel(edit, -120);
        texts.push_back(edit->text());
        wheel(edit, 240);
        texts.push_back(edit->text());
        // Four turns of 30 add up to one notch of 120, as high-resolution wheels report them;
        // small amounts must be accumulated instead of being dropped.
        wheel(edit, 30);
        wheel(edit, 30);
        wheel(edit, 30);
        wheel(edit, 30);
        texts.push_back(edit->text());
        sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    // Stops here if the callback did not record three texts, as the lines below index the vector.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], QStringLiteral("08:29:00"));
    // Comparing as text is enough because the 24-hour format has fixed width and leading zeros.
    // The size of the step is left open; just its direction is checked.
    EXPECT_GT(texts[1], texts[0]) << "a turn up of two notches steps up";
    EXPECT_GT(texts[2], texts[1]) << "a high-resolution turn up steps up";
    EXPECT_GT(dialog.time.secondsOfDay(), Time(8, 29, 0, 0).secondsOfDay());
}

TEST_F(GotoTimeDialogTest, TwelveHourFormatInKoreanShowsTheLanguagesHalfOfTheDay) {
    // As the program does at its start: the pickers follow the language table's language.
    useLanguageTablesInStandardControls();
    useEdition("DIVEZ11", kKorean);
    AppConstants::getInstance()->setTimeFormatId(0);
    GotoTimeDialog dialog(kDay, Time(15, 30, 0, 0), _parent);
    QString shown, morning;
    whenShown<GotoTimeDialog>([&](GotoTimeDialog& open) {
        QDateTimeEdit* edit = editOf(open);
        shown = edit->text();
        png(open, "goto_time_12h_ko");
        // Into the morning: the half of the day steps down.
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::AmPmSection);
        // One step down in the half-day section turns 15:30 into 03:30 while hour and minute on
        // display stay the same.
        QTest::keyClick(edit, Qt::Key_Down);
        morning = edit->text();
        sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(shown, QString::fromUtf8("03:30:00 오후"));
    EXPECT_EQ(morning, QString::fromUtf8("03:30:00 오전"));
    EXPECT_EQ(dialog.time, Time(3, 30, 0, 0));
}

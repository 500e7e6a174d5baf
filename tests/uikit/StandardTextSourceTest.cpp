// The system's boxes and dialogs in the program's language: message box buttons, the file dialogs' labels
// and columns, and the time pickers' AM/PM, from the language files the programs ship.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "basekit/CalendarFormat.h"
#include "platform/sys/HalfDayNames.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StandardTexts.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/AppConstants.h"
#include "uikit/StandardTextSource.h"

using namespace platform::ui;

namespace {
// Windows language identifiers, 0x0409 for US English and 0x0412 for Korean, in the form speak
// takes.
constexpr int32_t kEnglish = 1033;
constexpr int32_t kKorean = 1042;

// The language table and the text sources of the controls are shared by the whole process. The
// constructor therefore loads the tables and connects them, and the destructor takes both away
// again, so nothing set here reaches the tests that follow. No language is chosen here: a test
// that compares translated text calls speak first.
class StandardTextSourceTest : public ::testing::Test {
protected:
    StandardTextSourceTest() {
        LanguageIdentifier::getInstance()->clear();
        LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_RESOURCES_DIR) + "/lang"));
        useLanguageTablesInStandardControls();
    }
    ~StandardTextSourceTest() override {
        // The sources are emptied first and the table is cleared last.
        setControlLanguage({});
        platform::sys::setHalfDayNameSource({});
        LanguageIdentifier::getInstance()->clear();
    }
    static void speak(int32_t language) { LanguageIdentifier::getInstance()->setLanguage(language); }

    // The folder is relative to the working directory of the test run. mkpath also succeeds when
    // the folder is there already. The pictures are for looking at: a failed save does not fail
    // the test.
    static void savePicture(QWidget& window, const QString& name) {
        QDir().mkpath(QStringLiteral("uikit_png"));
        window.grab().save(QStringLiteral("uikit_png/") + name + QStringLiteral(".png"));
    }
    // Runs the step on the modal dialog of the type once it shows.
    template <class Dialog> static void whenModal(std::function<void(Dialog&)> step) {
        // A modal call blocks, so the step has to be queued before it. The zero timer fires once
        // an event loop runs, which is the dialog's own loop, and by then the dialog is the active
        // modal widget. The step must close the dialog, or the modal call does not return.
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
        });
    }
    // The button texts of a box of the kind, in order, and the answer when the first one is pressed.
    static std::vector<std::wstring> buttonsOf(uint32_t kind, const QString& picture = {}) {
        std::vector<std::wstring> texts;
        // texts can be captured by reference because the step runs inside messageBox, while this
        // function is still on the stack.
        whenModal<QMessageBox>([&texts, picture](QMessageBox& box) {
            if (!picture.isEmpty()) {
                savePicture(box, picture);
            }
            const QList<QAbstractButton*> buttons = box.buttons();
            for (QAbstractButton* button : buttons) {
                texts.push_back(button->text().toStdWString());
            }
            // Which button is pressed does not matter, since the answer is dropped; the click only
            // ends the box.
            buttons.front()->click();
        });
        messageBox(nullptr, L"?", L"", kind);
        // Sorted by character code, so the result does not depend on how the box arranges its
        // buttons. An expected list must be sorted the same way: yes, no and cancel come back as
        // Cancel, No, Yes.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};
} // namespace

TEST_F(StandardTextSourceTest, MessageBoxButtonsSpeakTheLanguageOfTheTable) {
    const struct {
        uint32_t kind;
        std::vector<std::wstring> korean;
        std::vector<std::wstring> english;
    } cases[] = {
        {MB_OK, {L"확인"}, {L"OK"}},
        {MB_OKCANCEL, {L"취소", L"확인"}, {L"Cancel", L"OK"}},
        {MB_YESNO | MB_ICONQUESTION, {L"아니요", L"예"}, {L"No", L"Yes"}},
        {MB_YESNOCANCEL, {L"아니요", L"예", L"취소"}, {L"Cancel", L"No", L"Yes"}},
        {MB_RETRYCANCEL, {L"다시 시도", L"취소"}, {L"Cancel", L"Retry"}},
        {MB_ABORTRETRYIGNORE, {L"다시 시도", L"무시", L"중단"}, {L"Abort", L"Ignore", L"Retry"}},
    };
    for (const auto& c : cases) {
        // The kind's number keeps the pictures of the cases apart, and the suffix those of the two
        // languages.
        const QString picture = QStringLiteral("message_box_%1_").arg(c.kind);
        speak(kKorean);
        EXPECT_EQ(buttonsOf(c.kind, picture + QStringLiteral("ko")), c.korean) << c.kind;
        // A change of language reaches the next box.
        speak(kEnglish);
        EXPECT_EQ(buttonsOf(c.kind, picture + QStringLiteral("en")), c.english) << c.kind;
    }
}

TEST_F(StandardTextSourceTest, AKeyTheTableLacksKeepsTheToolkitsText) {
    // A table without the keys: the box shows the toolkit's own texts, never the placeholder.
    LanguageIdentifier::getInstance()->clear();
    const std::vector<std::wstring> texts = buttonsOf(MB_YESNO);
    // Without this check an empty list would pass, as the loop below would have nothing to look
    // at.
    ASSERT_EQ(texts.size(), 2u);
    for (const std::wstring& text : texts) {
        EXPECT_EQ(text.find(L"####"), std::wstring::npos);
        EXPECT_FALSE(text.empty());
    }
}

TEST_F(StandardTextSourceTest, FileDialogsCarryTheTablesLabelsButtonsAndColumns) {
    speak(kKorean);
    for (const bool open : {true, false}) {
        std::map<QFileDialog::DialogLabel, QString> labels;
        QStringList columns;
        // The lambda runs during doModal, so labels and columns are declared before it and
        // compared after it, when the dialog has been read and closed.
        whenModal<QFileDialog>([&](QFileDialog& dialog) {
            for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                               QFileDialog::Reject}) {
                labels[label] = dialog.labelText(label);
            }
            // If the dialog has no tree view, columns stays empty and the comparison below fails
            // without a null pointer being used.
            if (auto* tree = dialog.findChild<QTreeView*>()) {
                for (int section = 0; section < 4; ++section) {
                    columns << tree->model()->headerData(section, Qt::Horizontal).toString();
                }
            }
            savePicture(dialog, open ? QStringLiteral("file_dialog_open_ko") : QStringLiteral("file_dialog_save_ko"));
            // Rejecting the dialog is what makes doModal return IDCANCEL.
            dialog.reject();
        });
        CFileDialog dialog(open, L"txt", L"", OFN_HIDEREADONLY, L"Text (*.txt)|*.txt||");
        EXPECT_EQ(dialog.doModal(), IDCANCEL);
        EXPECT_EQ(labels[QFileDialog::LookIn], QString::fromUtf8("찾는 위치:"));
        EXPECT_EQ(labels[QFileDialog::FileName], QString::fromUtf8("파일 이름:"));
        EXPECT_EQ(labels[QFileDialog::FileType], QString::fromUtf8("파일 형식:"));
        EXPECT_EQ(labels[QFileDialog::Accept], QString::fromUtf8(open ? "열기" : "저장"));
        EXPECT_EQ(labels[QFileDialog::Reject], QString::fromUtf8("취소"));
        EXPECT_EQ(columns, QStringList({QString::fromUtf8("이름"), QString::fromUtf8("크기"), QString::fromUtf8("종류"),
                                        QString::fromUtf8("수정한 날짜")}));
    }
}

TEST_F(StandardTextSourceTest, TimePickersShowTheLanguagesAmPm) {
    const struct {
        int32_t language;
        const char* shown;
    } cases[] = {{kKorean, "03:04:05 오후"}, {kEnglish, "03:04:05 PM"}};
    for (const auto& c : cases) {
        speak(c.language);
        CWnd parent;
        ASSERT_TRUE(parent.create(L"STATIC", L"", WS_POPUP, CRect(0, 0, 200, 40), nullptr, 0));
        CDateTimeCtrl picker;
        ASSERT_TRUE(picker.create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, CRect(0, 0, 160, 20), &parent, 1));
        // The quoted colons are literal text, hh is the hour on the 12-hour clock and tt the
        // half-day name. Hour 15 becomes 15 - 12 = 3 and shows as 03, followed by the afternoon's
        // name.
        picker.setFormat(L"hh':'mm':'ss tt");
        SYSTEMTIME time{};
        time.wYear = 2024;
        time.wMonth = 3;
        time.wDay = 5;
        time.wHour = 15;
        time.wMinute = 4;
        time.wSecond = 5;
        ASSERT_TRUE(picker.setTime(time));
        auto* edit = qobject_cast<QDateTimeEdit*>(picker.widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.language;
        picker.destroyWindow();
        parent.destroyWindow();
    }
}

TEST_F(StandardTextSourceTest, FormattedTimesTakeTheLanguagesHalfDayNames) {
    // The cases sit at the edges of the 12-hour clock: 0:05 shows as 12:05 in the morning,
    // 11:59:59 is the last second before noon, and 12:58 is already afternoon. Time format 1
    // counts to 24 and carries no name, so 23:00:01 stays as it is.
    const struct {
        int32_t language;
        int32_t timeFormat;
        Time time;
        const char* shown;
    } cases[] = {
        {kKorean, 0, Time(12, 58, 45, 0), "12:58:45 오후"}, {kKorean, 0, Time(0, 5, 0, 0), "12:05:00 오전"},
        {kKorean, 1, Time(12, 58, 45, 0), "12:58:45"},      {kEnglish, 0, Time(12, 58, 45, 0), "12:58:45 PM"},
        {kEnglish, 0, Time(11, 59, 59, 0), "11:59:59 AM"},  {kEnglish, 1, Time(23, 0, 1, 0), "23:00:01"},
    };
    const AppConstants& constants = *AppConstants::getInstance();
    for (const auto& c : cases) {
        speak(c.language);
        // formatTime gives narrow text in the ANSI code page and the expected text is UTF-8. The
        // bytes of a Korean name can differ between the two, so both sides are widened first.
        EXPECT_EQ(platform::sys::ansiToWide(formatTime(constants.getTimeFormat(c.timeFormat), c.time)),
                  platform::sys::utf8ToWide(c.shown))
            << c.language << " " << c.timeFormat;
    }
    // A table without the names keeps the C locale's.
    LanguageIdentifier::getInstance()->clear();
    EXPECT_EQ(formatTime("%p", Time(13, 0, 0, 0)), "PM");
}

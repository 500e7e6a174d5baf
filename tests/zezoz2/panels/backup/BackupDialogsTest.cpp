// The backup dialogs: their templates and texts, the pickers' pictures, the validity rule that enables
// Start, the camera choices and their mask texts, the password of a storage backup and the refused target.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTimeEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <tuple>
#include <filesystem>
#include <fstream>

#include "fixtures/ModalDriver.h"
#include "fixtures/PanelFixture.h"
#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "support/UserFolders.h"
#include "uikit/AppConstants.h"
#include "zezoz2/panels/backup/BackupTarget.h"
#include "zezoz2/panels/backup/CameraMaskText.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/panels/backup/SaveAVIDialog.h"
#include "zezoz2/panels/backup/SaveEXEDialog.h"
#include "zezoz2/panels/backup/SaveMP4Dialog.h"
#include "zezoz2/panels/backup/SaveVazavaDialog.h"

using namespace platform::ui;

namespace {
// The dialogs open with both From and To at this moment, an empty interval that keeps Start
// disabled. A test that needs a valid choice has to move To later, usually by five seconds.
const DateTime kReference(2024, 3, 5, 10, 0, 0, 0);

// SYSTEMTIME fields are 16 bits wide, hence the casts. Only the six fields from year to second are
// assigned; the others stay as the declaration leaves them.
SYSTEMTIME systemTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME value;
    value.wYear = static_cast<uint16_t>(year);
    value.wMonth = static_cast<uint16_t>(month);
    value.wDay = static_cast<uint16_t>(day);
    value.wHour = static_cast<uint16_t>(hour);
    value.wMinute = static_cast<uint16_t>(minute);
    value.wSecond = static_cast<uint16_t>(second);
    return value;
}

// The id must name one of the date or time pickers. qobject_cast gives null for a widget of
// another class, and callers use the result without a check.
QDateTimeEdit* editOf(SaveBackupDialog& dialog, uint32_t id) {
    return qobject_cast<QDateTimeEdit*>(dialog.picker(id).widget());
}

// Reads the state of the button itself and does not call validate(), so a test can tell whether
// the dialog refreshed Start on its own after an input.
bool startEnabled(SaveBackupDialog& dialog) {
    return dialog.getDlgItem(SaveBackupDialog::kStartButton)->isWindowEnabled();
}

// A click on the button (a check box toggles first), handled before it returns.
void click(SaveBackupDialog& dialog, uint32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.getDlgItem(id)->widget());
    // A fatal assertion returns from this helper only, which is why the helper is void. The
    // calling test carries on with the failure recorded.
    ASSERT_NE(button, nullptr) << id;
    // setChecked() does not emit clicked(), so the toggle alone is no click to the dialog. The
    // state is changed first because the command sent below is handled at once and must find the
    // new state.
    if (button->isCheckable()) {
        button->setChecked(!button->isChecked());
    }
    sendMessage(dialog.handle(), WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED),
                static_cast<LPARAM>(dialog.getDlgItem(id)->handle()));
}

class BackupDialogsTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
    // AppConstants is a singleton shared by the tests of one process. Format ids set by one test
    // would change the picker texts of the next, so both go back to 0 here, which happens after a
    // failed assertion too.
    void TearDown() override {
        AppConstants::getInstance()->setDateFormatId(0);
        AppConstants::getInstance()->setTimeFormatId(0);
    }
    ModalDriver _driver;
};
} // namespace

TEST(CameraMaskTextTest, RunsOfCamerasFromOne) {
    // Bit n stands for camera n + 1. Three or more cameras in a row are joined with "~", while two
    // stay a list: 0b11011101 has bits 0, 2, 3, 4, 6 and 7, thus cameras 1, 3, 4, 5, 7 and 8,
    // written "1,3~5,7,8".
    struct Case {
        uint32_t flags;
        std::wstring text;
    };
    const Case cases[] = {
        {0, L""},
        {0x3, L"1,2"},
        {0xFFFFFFFFu, L"1~32"},
        {0b11011101, L"1,3~5,7,8"},
        {0x80000001u, L"1,32"},
        {0xC0000000u, L"31,32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channelMaskText(BitMask32(c.flags)), c.text) << c.flags;
    }
    BitMask<8> wide;
    // Bits 30 to 63 are cameras 31 to 64, a run that crosses the 32-bit boundary. A text built
    // from two separate halves would break it in two at camera 32.
    for (size_t bit = 30; bit < 64; ++bit) wide.set(bit);
    wide.set(0);
    EXPECT_EQ(cameraMaskText64(wide), L"1,31~64");
}

TEST(BackupPickerTest, PicturesByTheFormatIds) {
    // The index is the date format id. Id 9 gives the same picture as id 0, so the last entry
    // repeats the first.
    const wchar_t* const dates[] = {
        L"yyyy'-'MM'-'dd", L"yyyy'.'MM'.'dd", L"yyyy'/'MM'/'dd", L"MM'-'dd'-'yyyy", L"MM'.'dd'.'yyyy",
        L"MM'/'dd'/'yyyy", L"dd'-'MM'-'yyyy", L"dd'.'MM'.'yyyy", L"dd'/'MM'/'yyyy", L"yyyy'-'MM'-'dd",
    };
    for (int32_t id = 0; id <= 9; ++id) {
        EXPECT_EQ(SaveBackupDialog::datePicture(id), dates[id]) << id;
    }
    // Id 0 is the 12-hour clock, whose "tt" adds the half of the day; id 1 is the 24-hour clock
    // and needs no such field.
    EXPECT_EQ(SaveBackupDialog::timePicture(0), L"hh':'mm':'ss tt");
    EXPECT_EQ(SaveBackupDialog::timePicture(1), L"HH':'mm':'ss");
}

TEST_F(BackupDialogsTest, StartIsEnabledExactlyWhenTheChoiceIsValid) {
    // The camera is an index into the list, so 1 is the second entry and -1 clears the selection.
    struct Case {
        const char* name;
        bool file;
        int camera;
        SYSTEMTIME from, to;
        bool valid;
    };
    // Each invalid row breaks a single condition and keeps the others met. The last row runs from
    // 23:00 on the 5th to 01:00 on the 6th: it is valid only if date and time are compared as one
    // moment, since the hour alone goes backwards.
    const Case cases[] = {
        {"file empty", false, 1, systemTime(2024, 3, 5, 10, 0, 0), systemTime(2024, 3, 5, 10, 0, 5), false},
        {"no camera", true, -1, systemTime(2024, 3, 5, 10, 0, 0), systemTime(2024, 3, 5, 10, 0, 5), false},
        {"From equal to To", true, 1, systemTime(2024, 3, 5, 10, 0, 0), systemTime(2024, 3, 5, 10, 0, 0), false},
        {"one second", true, 1, systemTime(2024, 3, 5, 10, 0, 0), systemTime(2024, 3, 5, 10, 0, 1), true},
        {"To before From", true, 1, systemTime(2024, 3, 5, 10, 0, 1), systemTime(2024, 3, 5, 10, 0, 0), false},
        {"across days", true, 1, systemTime(2024, 3, 5, 23, 59, 59), systemTime(2024, 3, 6, 0, 0, 0), true},
        {"a later day, an earlier hour", true, 1, systemTime(2024, 3, 5, 23, 0, 0), systemTime(2024, 3, 6, 1, 0, 0),
         true},
    };
    SaveMP4Dialog dialog(4, kReference, _parent);
    // The step is only registered here and runs inside doModal() below, once the dialog shows. It
    // has to end with a command that closes the dialog, or doModal() would not return.
    whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) {
        EXPECT_FALSE(startEnabled(open)) << "From and To start equal";
        for (const Case& c : cases) {
            open.setDlgItemText(SaveBackupDialog::kFileEdit, c.file ? L"/tmp/a.mp4" : L"");
            open.cameraList().setCurSel(c.camera);
            // Date and time sit in separate pickers, so each moment is written twice: once for its
            // day and once for its hour, minute and second.
            open.picker(SaveBackupDialog::kFromDate).setTime(c.from);
            open.picker(SaveBackupDialog::kFromTime).setTime(c.from);
            open.picker(SaveBackupDialog::kToDate).setTime(c.to);
            open.picker(SaveBackupDialog::kToTime).setTime(c.to);
            // The returned verdict and the button are checked separately. A validate() that
            // answered correctly but left the button alone would fail at "one second", the first
            // row that turns Start on.
            EXPECT_EQ(open.validate(), c.valid) << c.name;
            EXPECT_EQ(startEnabled(open), c.valid) << c.name;
        }
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
}

TEST_F(BackupDialogsTest, TheOneCameraDialogsTakeTheChosenCameraAndTheWheelStepsTheFocusedField) {
    // Id 7 is dd.MM.yyyy and id 1 the 24-hour clock, which gives the expected "05.03.2024" and
    // "10:00:00". They are set before the dialog exists, so that its pickers start with them.
    AppConstants::getInstance()->setDateFormatId(7);
    AppConstants::getInstance()->setTimeFormatId(1);
    SaveAVIDialog dialog(40, kReference, _parent);
    QString fromDate, fromTime;
    std::wstring title;
    int entries = 0;
    // afterFile and the two wheel flags start at the opposite of what is expected at the end, so a
    // step that never ran cannot pass for a success.
    bool afterFile = true, afterCamera = false, afterWheelUp = false, afterWheelDown = true;
    whenShown<SaveAVIDialog>([&](SaveAVIDialog& open) {
        title = open.getWindowText();
        fromDate = editOf(open, SaveBackupDialog::kFromDate)->text();
        fromTime = editOf(open, SaveBackupDialog::kFromTime)->text();
        entries = open.cameraList().getCount();
        open.setDlgItemText(SaveBackupDialog::kFileEdit, L"/tmp/b.avi");
        afterFile = startEnabled(open);
        // The selection is followed by the CBN_SELCHANGE that a choice by hand would bring. File
        // and camera are now both set, yet Start must stay disabled because From and To are still
        // equal.
        open.cameraList().setCurSel(2);
        sendMessage(open.handle(), WM_COMMAND,
                    makeWParam(SaveBackupDialog::kCameraList, CBN_SELCHANGE),
                    static_cast<LPARAM>(open.cameraList().handle()));
        afterCamera = startEnabled(open);
        // A notch up over the To time's seconds makes To later than From at once; a larger notch down
        // steps it back by one.
        QDateTimeEdit* to = editOf(open, SaveBackupDialog::kToTime);
        // The wheel acts on the focused field, and the current section decides the unit. With the
        // seconds selected, a notch up takes To from 10:00:00 to 10:00:01.
        to->setFocus();
        to->setCurrentSection(QDateTimeEdit::SecondSection);
        for (const auto& [delta, enabled] : {std::pair{120, &afterWheelUp}, std::pair{-240, &afterWheelDown}}) {
            const QPointF at(to->width() / 2.0, to->height() / 2.0);
            QWheelEvent wheel(at, to->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(to, &wheel);
            *enabled = startEnabled(open);
        }
        // After the wheel, To is back at 10:00:00 and the interval is empty. The Up key makes it
        // 10:00:01 again, so that Start is enabled when its command is sent and the dialog ends
        // with IDOK.
        QTest::keyClick(to, Qt::Key_Up);
        sendMessage(open.handle(), WM_COMMAND, SaveBackupDialog::kStartButton, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(title, L"Save as AVI");
    EXPECT_EQ(fromDate, QStringLiteral("05.03.2024"));
    EXPECT_EQ(fromTime, QStringLiteral("10:00:00"));
    EXPECT_EQ(entries, 32) << "at most the 32 cameras of the channel mask";
    EXPECT_FALSE(afterFile);
    EXPECT_FALSE(afterCamera);
    EXPECT_TRUE(afterWheelUp);
    EXPECT_FALSE(afterWheelDown);
    EXPECT_EQ(dialog.fileName, L"/tmp/b.avi");
    // List index 2 is camera 3, which is bit 2 of the mask: 0x4.
    EXPECT_EQ(dialog.mask, BitMask32(0x4));
    EXPECT_EQ(dialog.from, kReference);
    EXPECT_EQ(dialog.to, DateTime(2024, 3, 5, 10, 0, 1, 0));
    EXPECT_FALSE(dialog.preview);
    EXPECT_EQ(dialog.fileFilter(), L"AVI File (*.avi)|*.avi||");
    EXPECT_EQ(SaveMP4Dialog(1, kReference).fileFilter(), L"MP4 File (*.mp4)|*.mp4||");
}

TEST_F(BackupDialogsTest, CameraCountsAreHeldToThirtyTwo) {
    // The counts cover no camera at all, the limit itself and a value past it: 40 must offer 32.
    for (const uint32_t count : {0u, 4u, 16u, 32u, 40u}) {
        const uint32_t offered = std::min(count, 32u);
        SaveMP4Dialog mp4(count, kReference, _parent);
        // No list can have -1 entries, so the comparison fails if the step did not run, even for a
        // count of 0.
        int entries = -1;
        whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) {
            entries = open.cameraList().getCount();
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        mp4.doModal();
        EXPECT_EQ(entries, static_cast<int>(offered)) << count;
        SaveVazavaDialog storage(count, kReference, _parent);
        int items = -1;
        whenShown<SaveVazavaDialog>([&](SaveVazavaDialog& open) {
            items = open.selector().list().getItemCount();
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        storage.doModal();
        // The selector has one row more than there are cameras, because row 0 is not a camera and
        // camera n sits in row n. A count of 40 gives 33 rows, a count of 0 gives one.
        EXPECT_EQ(items, static_cast<int>(offered) + 1) << count;
    }
}

TEST_F(BackupDialogsTest, StorageBackupTakesTheTickedCamerasAndAPasswordOnceAuthenticationIsTicked) {
    SaveVazavaDialog dialog(8, kReference, _parent);
    std::wstring title, buttonText;
    bool withoutCameras = true, withCameras = false, authenticationWithoutPassword = true, withPassword = false;
    bool passwordButtonAtFirst = true, selectorBelowButton = false;
    whenShown<SaveVazavaDialog>([&](SaveVazavaDialog& open) {
        title = open.getWindowText();
        passwordButtonAtFirst = open.getDlgItem(SaveBackupDialog::kPasswordButton)->isWindowEnabled();
        open.setDlgItemText(SaveBackupDialog::kFileEdit, L"/tmp/c.bak");
        // With the file set and To five seconds after From, the missing camera is the only thing
        // left that can make validate() fail.
        open.picker(SaveBackupDialog::kToTime).setTime(systemTime(2024, 3, 5, 10, 0, 5));
        withoutCameras = open.validate();
        click(open, SaveBackupDialog::kCameraButton);
        const CRect button = open.getDlgItem(SaveBackupDialog::kCameraButton)->getWindowRect();
        const CRect list = open.selector().getWindowRect();
        selectorBelowButton = open.selector().isWindowVisible() && list.left == button.left &&
                              list.top == button.bottom && list.width() == button.width() && list.height() == 155;
        // Rows count from 1 for camera 1, so these ticks set bits 0, 2, 3, 4, 6 and 7: the mask
        // 0b11011101 and the button text "1,3~5,7,8" expected below.
        for (int item : {1, 3, 4, 5, 7, 8}) open.selector().list().setCheck(item, true);
        buttonText = open.getDlgItem(SaveBackupDialog::kCameraButton)->getWindowText();
        // validate() is not called here: the ticks alone must have refreshed Start. The same holds
        // for the reads after the check box and after the password.
        withCameras = startEnabled(open);
        click(open, SaveBackupDialog::kAuthenticationBox);
        authenticationWithoutPassword = startEnabled(open);
        // Registered before the click that opens the password dialog, since that click returns
        // only after the inner dialog has closed. The outer dialog's step is still running
        // meanwhile.
        whenShown<PasswordSetupDialog>([](PasswordSetupDialog& password) {
            for (uint32_t id : {PasswordSetupDialog::kNewEdit, PasswordSetupDialog::kConfirmEdit}) {
                QTest::keyClicks(password.getDlgItem(id)->widget(), "s3cret");
            }
            sendMessage(password.handle(), WM_COMMAND, IDOK, 0);
        });
        click(open, SaveBackupDialog::kPasswordButton);
        withPassword = startEnabled(open);
        sendMessage(open.handle(), WM_COMMAND, SaveBackupDialog::kStartButton, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    // The extension belongs to the edition chosen in SetUp(), so the expected title and filter are
    // built from it and not written out.
    const std::wstring extension = OemIdentifier::getInstance()->getOem()->backupFileExtension();
    EXPECT_EQ(title, L"Backup (." + extension + L")");
    EXPECT_EQ(dialog.fileFilter(), L"Backup File (*." + extension + L")|*." + extension + L"||");
    EXPECT_FALSE(passwordButtonAtFirst);
    EXPECT_TRUE(selectorBelowButton);
    EXPECT_FALSE(withoutCameras);
    EXPECT_EQ(buttonText, L"1,3~5,7,8");
    EXPECT_TRUE(withCameras);
    EXPECT_FALSE(authenticationWithoutPassword) << "a ticked box protects nothing without a password";
    EXPECT_TRUE(withPassword);
    EXPECT_EQ(dialog.mask, BitMask32(0b11011101));
    EXPECT_TRUE(dialog.authentication);
    EXPECT_EQ(dialog.password, L"s3cret");
    EXPECT_EQ(SaveEXEDialog(8, kReference).extension(), L"exe");
}

TEST_F(BackupDialogsTest, UntickingAuthenticationDropsThePassword) {
    SaveEXEDialog dialog(2, kReference, _parent);
    // Starts as true, the opposite of the expected value, so that a step that never ran shows as a
    // failure.
    bool passwordButton = true;
    whenShown<SaveEXEDialog>([&](SaveEXEDialog& open) {
        click(open, SaveBackupDialog::kAuthenticationBox);
        whenShown<PasswordSetupDialog>([](PasswordSetupDialog& password) {
            for (uint32_t id : {PasswordSetupDialog::kNewEdit, PasswordSetupDialog::kConfirmEdit}) {
                QTest::keyClicks(password.getDlgItem(id)->widget(), "pw");
            }
            sendMessage(password.handle(), WM_COMMAND, IDOK, 0);
        });
        click(open, SaveBackupDialog::kPasswordButton);
        // The second click on the box toggles it back off, now with a password already set. The
        // password button must be disabled again and neither the flag nor the password may be
        // left.
        click(open, SaveBackupDialog::kAuthenticationBox);
        passwordButton = open.getDlgItem(SaveBackupDialog::kPasswordButton)->isWindowEnabled();
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_FALSE(dialog.authentication);
    EXPECT_EQ(dialog.password, L"");
    EXPECT_FALSE(passwordButton);
}

TEST_F(BackupDialogsTest, TheFileChosenThroughTheDialogFillsTheFileBox) {
    const std::string target = _folder.file("clip.mp4");
    // Queued before the dialog opens, because the file dialog appears and must be answered while
    // the click on Browse is still being handled.
    _driver.chooseFile(target);
    SaveMP4Dialog dialog(2, kReference, _parent);
    std::wstring shown;
    whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) {
        click(open, SaveBackupDialog::kBrowseButton);
        shown = open.getDlgItemText(SaveBackupDialog::kFileEdit);
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    dialog.doModal();
    EXPECT_EQ(shown, std::filesystem::path(target).wstring());
    EXPECT_TRUE(_driver.texts().empty());
}

// Runs inside a user and mount namespace of its own (below): a read-only mount is refused as a target.
TEST_F(BackupDialogsTest, ReadOnlyTargetInOwnNamespace) {
    // The variable is set only by ReadOnlyTargetIsRefused when it starts this program again. In an
    // ordinary run the test skips itself, as it could not mount anything there.
    const char* folder = std::getenv("DVR_READ_ONLY_FOLDER");
    if (!folder) {
        GTEST_SKIP() << "run by ReadOnlyTargetIsRefused";
    }
    // A read-only mount is used instead of permission bits because the process is root in its user
    // namespace and would pass those by. The mount ends with the namespace, so nothing unmounts
    // it.
    ASSERT_EQ(mount("none", folder, "tmpfs", MS_RDONLY, nullptr), 0) << errno;
    EXPECT_TRUE(isUnwritableBackupFolder(folder));
    // The counterpart in the same namespace: an ordinary folder must still be accepted, so a check
    // that refused every folder would fail.
    EXPECT_FALSE(isUnwritableBackupFolder(_folder.path()));
    const std::string writable = _folder.file("first.mp4");
    const std::wstring readOnly = std::filesystem::path(folder).wstring();
    for (const auto& [language, suffix, text] :
         {std::tuple{kEnglish, "en", L"The backup cannot be written to this folder:\n"},
          std::tuple{kKorean, "ko", L"이 폴더에는 백업을 쓸 수 없습니다:\n"}}) {
        SCOPED_TRACE(suffix);
        useEdition("DIVEZ11", language);
        // The two answers are used in order, one for each click on Browse: the first is accepted
        // and fills the file box, the second lies on the read-only mount and brings up the
        // message.
        _driver.chooseFile(writable);
        _driver.chooseFile(std::string(folder) + "/second.mp4");
        // The box as the operator sees it, answered here.
        std::wstring said;
        // The condition holds once both queued files are used up and until the text has been read,
        // which is the time when the step below has to answer the box itself.
        _driver.leaveTo([&] { return said.empty() && _driver.dialogsDone(); });
        _shown.whenAny([&, suffix = std::string(suffix)](CWnd&) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return false;
            }
            std::filesystem::create_directories(DVR_TEST_PNG_DIR);
            const std::string picture = std::string(DVR_TEST_PNG_DIR) + "/BackupFolderRefused-" + suffix + ".png";
            // Picture and text are taken before the click, which closes the box.
            box->grab().save(QString::fromStdString(picture));
            said = box->text().toStdWString();
            box->buttons().front()->click();
            return true;
        });
        SaveMP4Dialog dialog(2, kReference, _parent);
        std::wstring shown;
        whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) {
            click(open, SaveBackupDialog::kBrowseButton);
            click(open, SaveBackupDialog::kBrowseButton);
            shown = open.getDlgItemText(SaveBackupDialog::kFileEdit);
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        dialog.doModal();
        // The condition set above refers to a local of this pass of the loop, so it is removed
        // before that variable goes out of scope.
        _driver.leaveTo({});
        // The message names the folder and not the chosen file, so the expected text ends with the
        // mount's path without "second.mp4".
        EXPECT_EQ(said, text + readOnly);
        EXPECT_EQ(shown, std::filesystem::path(writable).wstring()) << "the file box keeps its text";
    }
}

TEST(BackupTargetTest, ReadOnlyTargetIsRefused) {
    // A trial run with a harmless command: -r maps the user to root and -m gives a mount
    // namespace. Where the system forbids this, the test is skipped and does not count as a
    // failure.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unshare is refused here";
    }
    TempDir folder;
    const std::string readOnly = folder.file("ro");
    std::filesystem::create_directory(readOnly);
    // The test program starts itself again through /proc/self/exe, with the filter set to the one
    // test that needs the namespace. In a process of its own, the mount cannot affect the other
    // tests.
    const std::string command = "DVR_READ_ONLY_FOLDER=" + readOnly + " unshare -rm " +
                                std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=BackupDialogsTest.ReadOnlyTargetInOwnNamespace";
    const std::string output = folder.file("output.txt");
    const int status = std::system((command + " >" + output + " 2>&1").c_str());
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // An exit status of 0 is not enough: the inner test also ends with 0 when it skips itself or
    // when the filter matches nothing. The count of one passed test proves that it ran.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST_F(BackupDialogsTest, PicturesOfTheFourDialogsInBothLanguages) {
    for (const auto& [language, suffix] : {std::pair{kEnglish, "en"}, std::pair{kKorean, "ko"}}) {
        useEdition("DIVEZ11", language);
        // The steps shared by the four dialogs, written against their base class. They leave a
        // valid choice, take the picture and then cancel, so that doModal() returns.
        const auto picture = [suffix](SaveBackupDialog& open, const std::string& name) {
            open.setDlgItemText(SaveBackupDialog::kFileEdit, L"/home/operator/backup/clip");
            open.picker(SaveBackupDialog::kToTime).setTime(systemTime(2024, 3, 5, 10, 0, 5));
            // The storage dialogs choose cameras in the selector under the button, the others in a
            // list with a single choice. Ticks refresh Start by themselves; the list's selection
            // is set without its message, so validate() is called by hand.
            if (auto* storage = dynamic_cast<SaveVazavaDialog*>(&open)) {
                click(open, SaveBackupDialog::kCameraButton);
                for (int item : {1, 3, 4, 5}) storage->selector().list().setCheck(item, true);
                png(storage->selector(), name + "_selector_" + suffix);
            } else {
                open.cameraList().setCurSel(1);
                open.validate();
            }
            EXPECT_TRUE(startEnabled(open)) << name;
            png(open, name + "_" + suffix);
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        };
        SaveMP4Dialog mp4(4, kReference, _parent);
        whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) { picture(open, "backup_mp4"); });
        mp4.doModal();
        SaveAVIDialog avi(4, kReference, _parent);
        whenShown<SaveAVIDialog>([&](SaveAVIDialog& open) { picture(open, "backup_avi"); });
        avi.doModal();
        SaveVazavaDialog storage(16, kReference, _parent);
        whenShown<SaveVazavaDialog>([&](SaveVazavaDialog& open) {
            // A step for SaveVazavaDialog could also be given a SaveEXEDialog. This keeps the
            // self-playing dialog from being pictured under the storage dialog's name.
            if (dynamic_cast<SaveEXEDialog*>(&open)) return;
            picture(open, "backup_storage");
        });
        storage.doModal();
        SaveEXEDialog exe(16, kReference, _parent);
        whenShown<SaveEXEDialog>([&](SaveEXEDialog& open) { picture(open, "backup_exe"); });
        exe.doModal();
    }
}

TEST_F(BackupDialogsTest, TheTargetIsChosenFromTheVideosFolderAndThenFromTheLastOne) {
    UserFolders home;
    const std::string target = home.path("Filme/night/first.mp4");
    std::filesystem::create_directories(home.path("Filme/night"));
    // Only the folders in which the two file dialogs open matter here. The first answer moves the
    // starting folder to Filme/night; the second names no file and just ends the second dialog.
    _driver.chooseFile(target);
    _driver.chooseFile("");
    SaveMP4Dialog dialog(4, kReference, _parent);
    whenShown<SaveMP4Dialog>([&](SaveMP4Dialog& open) {
        click(open, SaveBackupDialog::kBrowseButton);
        click(open, SaveBackupDialog::kBrowseButton);
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    dialog.doModal();
    // The order is part of the check: the first Browse starts in Filme, the second in the folder
    // of the file chosen before.
    EXPECT_EQ(_driver.fileFolders(), (std::vector<std::string>{home.path("Filme"), home.path("Filme/night")}));
}

TEST_F(BackupDialogsTest, SixteenCamerasFitUnderTheCameraButtonAndSixtyFourNeedOnlyTheVerticalBar) {
    // With the limit of 32 cameras, 64 gives 33 rows and 16 gives 17, so only the larger count
    // needs to scroll.
    for (const auto& [cameras, scrolls] : {std::pair{16u, false}, std::pair{64u, true}}) {
        SCOPED_TRACE(cameras);
        SaveVazavaDialog dialog(cameras, kReference, _parent);
        whenShown<SaveVazavaDialog>([&, cameras = cameras, scrolls = scrolls](SaveVazavaDialog& open) {
            click(open, SaveBackupDialog::kCameraButton);
            // Lets the pending layout and show events run first; before that, the visibility of
            // the scroll bars may not yet match the rows.
            QApplication::processEvents();
            CListCtrl& list = open.selector().list();
            auto* view = qobject_cast<QAbstractScrollArea*>(list.widget());
            ASSERT_NE(view, nullptr);
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            EXPECT_EQ(view->verticalScrollBar()->isVisible(), scrolls);
            if (!scrolls) {
                const QRect shown = view->viewport()->geometry();
                // The bound is inclusive because of the extra row 0: 16 cameras take rows 0 to 16,
                // and each must lie wholly inside the viewport.
                for (int item = 0; item <= static_cast<int>(cameras); ++item) {
                    const CRect place = list.getItemRect(item);
                    EXPECT_TRUE(shown.contains(QRect(place.left, place.top, place.width(), place.height())))
                        << "item " << item << " is cut";
                }
            }
            png(open.selector(), "backup_selector_" + std::to_string(cameras));
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        dialog.doModal();
    }
}

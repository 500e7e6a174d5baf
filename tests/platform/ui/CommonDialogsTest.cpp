/*
 * Drives the message, file and folder dialogs through Qt while they are modal and compares their
 * answers with the Win32 codes and paths. A test first queues a step with whenModal, then makes
 * the blocking call; the dialog's own event loop runs the step, which inspects and closes the
 * dialog, and the call returns the answer. The step has to be queued before the call, since
 * nothing after the call runs until the dialog is closed. The filter conversion is checked without
 * a dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include "QtApp.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/MessageBox.h"
#include "support/TempDir.h"

using namespace platform::ui;

namespace {
// The zero timer fires only once an event loop runs, which here is the loop of the dialog opened
// next. The step is copied into the timer's lambda, but what it captures by reference must live
// until that dialog has closed.
template <class Dialog> void whenModal(std::function<void(Dialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// QMessageBox::button answers null for a button the box does not have, so a type that maps to the
// wrong set of buttons fails here.
void pressButton(QMessageBox& box, QMessageBox::StandardButton which) {
    QAbstractButton* button = box.button(which);
    ASSERT_NE(button, nullptr);
    button->click();
}
} // namespace

TEST(MessageBoxTest, AnswersTheButtonPressed) {
    qtApp();
    // Each row pairs a type with the button to press and the id expected back, so MB_YESNO with No
    // pressed gives IDNO. The icon bits in some rows must not change the set of buttons.
    const struct {
        uint32_t type;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {{MB_OK, QMessageBox::Ok, IDOK},
                 {MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Cancel, IDCANCEL},
                 {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::No, IDNO},
                 {MB_YESNOCANCEL, QMessageBox::Yes, IDYES},
                 {MB_ABORTRETRYIGNORE | MB_ICONHAND, QMessageBox::Ignore, IDIGNORE},
                 {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY}};
    for (const auto& c : cases) {
        whenModal<QMessageBox>([&c](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "QUVEL");
            pressButton(box, c.press);
        });
        EXPECT_EQ(messageBox(nullptr, L"Disconnect the site?", L"QUVEL", c.type), c.answer) << c.type;
    }
}

TEST(MessageBoxTest, EscapeCancelsOnlyWhereTheBoxCanBeCancelled) {
    qtApp();
    whenModal<QMessageBox>([](QMessageBox& box) {
        // Escape does nothing on a yes/no box; the test answers with No afterwards.
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_TRUE(box.isVisible());
        // MB_DEFBUTTON2 makes the second button the default, which is No on a yes/no box.
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        pressButton(box, QMessageBox::No);
    });
    EXPECT_EQ(messageBox(nullptr, L"Delete?", L"", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // With a Cancel button Escape answers IDCANCEL; the box that has only OK, below, answers IDOK
    // instead.
    whenModal<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(messageBox(nullptr, L"Save?", L"", MB_YESNOCANCEL), IDCANCEL);
    whenModal<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(messageBox(nullptr, L"Done.", L"", MB_OK | MB_ICONINFORMATION), IDOK);
}

TEST(FileDialogTest, FiltersBecomeQtFilters) {
    // The filter is pairs of label and pattern split by bars. A label without a pattern gets one,
    // semicolons become spaces, *.* becomes * and pairs are joined by two semicolons.
    const struct {
        const wchar_t* filter;
        const wchar_t* qt;
    } cases[] = {
        {L"Backup (*.strg)|*.strg||", L"Backup (*.strg)"},
        {L"Settings|*.db|All files (*.*)|*.*||", L"Settings (*.db);;All files (*)"},
        {L"Pictures (*.jpg;*.png)|*.jpg;*.png||", L"Pictures (*.jpg *.png)"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qtFileFilter(c.filter), c.qt) << std::string(c.qt, c.qt + wcslen(c.qt));
    }
}

TEST(FileDialogTest, SaveAddsTheDefaultExtensionAndOpenNeedsAnExistingFile) {
    qtApp();
    TempDir dir;
    CFileDialog save(false, L"strg", L"", OFN_OVERWRITEPROMPT, L"Backup (*.strg)|*.strg||");
    save.setInitialFolder(platform::sys::utf8ToWide(dir.path()));
    whenModal<QFileDialog>([&dir](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // The name is given without an extension, so the default one must turn night into
        // night.strg.
        dialog.selectFile(QString::fromStdString(dir.file("night")));
        // accept is protected in QFileDialog but public in QDialog; being virtual, the call still
        // runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_EQ(save.doModal(), IDOK);
    EXPECT_EQ(save.getPathName(), platform::sys::utf8ToWide(dir.file("night.strg")));
    EXPECT_EQ(save.getFileName(), L"night.strg");
    EXPECT_EQ(save.getFileTitle(), L"night");
    EXPECT_EQ(save.getFileExt(), L"strg");
    EXPECT_EQ(save.getFolderPath(), platform::sys::utf8ToWide(dir.path()));

    std::ofstream(dir.file("a.db")) << "x";
    CFileDialog open(true, L"", L"", OFN_FILEMUSTEXIST, L"Settings (*.db)|*.db||");
    whenModal<QFileDialog>([&dir](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.selectFile(QString::fromStdString(dir.file("a.db")));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_EQ(open.doModal(), IDOK);
    EXPECT_EQ(open.getFileName(), L"a.db");

    // The same object is opened again: after a cancel the path chosen the first time must be gone.
    whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(open.doModal(), IDCANCEL);
    EXPECT_TRUE(open.getPathNames().empty());
}

TEST(FolderDialogTest, AnswersTheChosenFolder) {
    qtApp();
    TempDir dir;
    std::filesystem::create_directory(dir.file("backup"));
    // The string goes in as the starting folder and comes out as the chosen one; a cancel leaves
    // it as it was.
    std::wstring folder = platform::sys::utf8ToWide(dir.path());
    whenModal<QFileDialog>([&dir](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        dialog.selectFile(QString::fromStdString(dir.file("backup")));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(browseForFolder(nullptr, L"Backup folder", folder, FileKind::Videos));
    EXPECT_EQ(folder, platform::sys::utf8ToWide(dir.file("backup")));
    whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(browseForFolder(nullptr, L"Backup folder", folder, FileKind::Videos));
    EXPECT_EQ(folder, platform::sys::utf8ToWide(dir.file("backup")));
}

/*
 * Prepares the process-wide resources that dialogs need and drives modal dialogs from inside their
 * own event loops. A modal call does not return until the dialog ends, so whenShown and
 * answerMessageBox queue their work on a zero timer beforehand, and the modal loop then runs it.
 */
#include "DialogFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "appdata/Setup.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"

void useDefaultResources() {
    // The static initializer runs the setup once per process, however many tests call this.
    static const bool loaded = [] {
        LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(DVR_RESOURCES_DIR "/lang"));
        LanguageIdentifier::getInstance()->setLanguage(1033);
        OemFactory factory;
        OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(DVR_RESOURCES_DIR "/lnf"));
        // Static, so the folder that holds the open settings file lasts until the process ends.
        static TempDir settings;
        Setup::getInstance()->open(settings.file("setup.db"));
        return true;
    }();
    (void)loaded;
}

void whenShown(platform::ui::CDialog& dialog, std::function<void()> step) {
    // The dialog is held by reference and must outlive the timer; the step is copied. If an
    // assertion fails, the lambda returns and the step does not run.
    QTimer::singleShot(0, [&dialog, step] {
        ASSERT_NE(dialog.widget(), nullptr);
        ASSERT_TRUE(dialog.isWindowVisible());
        step();
    });
}

void answerMessageBox(std::wstring& text) {
    // Must be called before the action that opens the box, and the text must still exist when the
    // timer fires.
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text().toStdWString();
        box->buttons().front()->click();
    });
}

void renderForLooking(platform::ui::CWnd& window, const std::string& name) {
    ASSERT_TRUE(platform::ui::renderToPng(window, name));
}

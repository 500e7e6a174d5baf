/*
 * Sets up the singletons that the settings windows read, and drives those windows without a user.
 * The constructor builds a theme folder for one edition and opens the settings store and both logs
 * in the test's folder; the destructor closes and releases them for the next test. The modal
 * helpers share one pattern: a zero-delay timer is queued first, and it fires inside the event
 * loop of the dialog opened next. They therefore have to be called before the action that opens
 * the window.
 */
#include "SettingsWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>

#include "appdata/Database.h"
#include "appdata/DebugLogger.h"
#include "appdata/Setup.h"
#include "appdata/SystemLogger.h"
#include "appdata/Transaction.h"
#include "basekit/DateTime.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Messages.h"
#include "support/FileText.h"
#include "zezoz2/ProgramState.h"

namespace fs = std::filesystem;

SettingsWindowFixture::SettingsWindowFixture(const std::string& brand) {
    const fs::path built(DVR_BIN_DIR);
    // Works on a copy, because the edition is written into Lnf.xml below and the built theme has
    // to stay as it is.
    fs::copy(built / "lnf" / "zezoz2", _folder.file("lnf"), fs::copy_options::recursive);
    std::string xml = readFileText(_folder.file("lnf/Lnf.xml"));
    // 13 is the length of oem="DIVEZ11": 5 characters up to the opening quote, 7 for the name and
    // 1 for the closing quote. The built theme must contain this text, otherwise replace throws
    // std::out_of_range.
    xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
    writeFileText(_folder.file("lnf/Lnf.xml"), xml);
    ProgramState::setProgramFolder(DVR_BIN_DIR);
    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
    OemFactory factory;
    OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(_folder.file("lnf")));
    FontFactory::getInstance()->initialize(platform::sys::utf8ToWide(_folder.file("lnf")));
    // Comes after the language scan and the font set-up, since it selects the language in both.
    useLanguage(1033);
    Setup::getInstance()->open(_folder.file("setup.db"));
    SystemLogger::getInstance()->open(_folder.file("system.log"));
    DebugLogger::getInstance()->open(_folder.file("debug.log"));
}

SettingsWindowFixture::~SettingsWindowFixture() {
    DebugLogger::getInstance()->close();
    SystemLogger::getInstance()->close();
    Setup::getInstance()->close();
    OemIdentifier::getInstance()->release();
    LanguageIdentifier::getInstance()->clear();
}

// Tests switch the language through this method so that texts and fonts stay on the same one.
void SettingsWindowFixture::useLanguage(int32_t languageId) {
    LanguageIdentifier::getInstance()->setLanguage(languageId);
    FontFactory::getInstance()->setLanguage(languageId);
}

intptr_t SettingsWindowFixture::runWith(platform::ui::CDialog& dialog, std::function<void()> step) {
    // Queued before doModal blocks. If the step leaves the dialog open, doModal doesn't return and
    // the test hangs.
    QTimer::singleShot(0, [step] { step(); });
    return dialog.doModal();
}

void SettingsWindowFixture::click(platform::ui::CWnd& window, uint32_t id) {
    // A disabled button fails the test and leaves this helper before the command is sent; the
    // calling test itself goes on.
    ASSERT_TRUE(window.getDlgItem(id)->isWindowEnabled());
    window.windowProc(platform::ui::WM_COMMAND,
                      platform::ui::makeWParam(static_cast<uint16_t>(id), platform::ui::BN_CLICKED), 0);
}

void SettingsWindowFixture::whenModal(std::function<void(QWidget&)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(*modal);
    });
}

// The text is filled in when the box shows, so the caller's string has to live until then.
void SettingsWindowFixture::answerBox(std::wstring& text) {
    whenModal([&text](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdWString();
        box->buttons().front()->click();
    });
}

void SettingsWindowFixture::saveAs(const std::string& path, std::function<void()> then) {
    whenModal([path, then](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog declares accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        if (then) {
            then();
        }
    });
}

std::string SettingsWindowFixture::png(const std::string& name) {
    fs::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}

// The logger lets go of the file while the rows are written through a separate Database. The inner
// block ends that object before the logger opens the file again.
void SettingsWindowFixture::writeSystemLog(int32_t count, int32_t type, const std::string& messagePrefix) {
    SystemLogger::getInstance()->close();
    {
        Database file;
        file.open(_folder.file("system.log"), 0, false);
        Transaction transaction(file);
        // Removes the entries already logged, so the file then holds exactly count rows.
        file.execute("DELETE FROM log;");
        const DateTime base(2024, 2, 3, 9, 5, 3, 0);
        for (int32_t i = 1; i <= count; ++i) {
            // Entries are one second apart, starting after the base time: entry 1 is at 9:05:04
            // and entry 60 at 9:06:03.
            const DateTime when = base.addSeconds(i);
            const std::string sql = "INSERT INTO log (level, date, time, type, message) VALUES (3, " +
                                    std::to_string(static_cast<int32_t>(when.getDate().getWord())) + ", " +
                                    std::to_string(static_cast<int32_t>(when.getTime().getWord())) + ", " +
                                    std::to_string(type) + ", '" + messagePrefix + std::to_string(i) + "');";
            file.execute(sql.c_str());
        }
        transaction.commit();
    }
    SystemLogger::getInstance()->open(_folder.file("system.log"));
}

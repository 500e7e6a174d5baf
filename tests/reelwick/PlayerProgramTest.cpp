// The player's application object in the test process, and the built program as a child process.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <fstream>

#include "PlayerFixture.h"
#include "PlayerStorage.h"
#include "platform/com/ControlRegistration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/sys/UserLanguage.h"
#include "reelwick/ReelwickApp.h"
#include "reelwick/ReelwickDlg.h"
#include "reelwick/ReelwickStrings.h"

namespace fs = std::filesystem;

namespace {
class PlayerProgram : public ::testing::Test {
protected:
    PlayerProgram() {
        setenv("XDG_CONFIG_HOME", _root.file("config").c_str(), 1);
        fs::create_directories(bin());
        for (const char* file : {"libZirovezo2.so", "regsvr"}) {
            fs::create_symlink(fs::path(DVR_BIN_DIR) / file, bin() + "/" + file);
        }
        // A program found through a link would take the link target's folder for its own.
        fs::copy_file(DVR_BIN_DIR "/Reelwick", bin() + "/Reelwick");
    }
    ~PlayerProgram() override {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }
    std::string bin() { return _root.file("bin"); }
    bool registered() {
        return platform::com::isControlRegistered(ReelwickApp::kControlProgId, ReelwickApp::controlLibrary(bin()));
    }
    // A registration tool that runs the command, leaves a mark once it has ended, and ends with its status.
    void replaceRegistrationTool(const std::string& command) {
        fs::remove(bin() + "/regsvr");
        std::ofstream(bin() + "/regsvr") << "#!/bin/sh\n"
                                         << command << "\nstatus=$?\ntouch '" << _root.file("regsvr-ran")
                                         << "'\nexit $status\n";
        fs::permissions(bin() + "/regsvr", fs::perms::owner_all);
    }
    void replaceRegistrationTool(int status) { replaceRegistrationTool("(exit " + std::to_string(status) + ")"); }
    bool registrationToolRan() { return fs::exists(_root.file("regsvr-ran")); }
    int runInProcess(const std::vector<std::string>& arguments) {
        std::vector<std::string> texts = {bin() + "/Reelwick"};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        ReelwickApp application(bin());
        return application.run(static_cast<int>(texts.size()), argv.data());
    }
    // Answers the next message box with the button once it shows (its first without one); its text
    // lands in shown.
    static void answerBox(std::wstring* shown, std::optional<QMessageBox::StandardButton> button = std::nullopt) {
        PlayerFixture::retryFromLoop(std::chrono::milliseconds(10), [shown, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return false;
            }
            if (shown) *shown = box->text().toStdWString();
            (button ? box->button(*button) : box->buttons().front())->click();
            return true;
        });
    }
    // Presses the next message box's first button once it shows; the box's text and its buttons' texts
    // land in shown and buttons.
    static void pressBox(std::wstring* shown, std::vector<std::wstring>* buttons) {
        PlayerFixture::retryFromLoop(std::chrono::milliseconds(10), [shown, buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return false;
            }
            *shown = box->text().toStdWString();
            for (QAbstractButton* button : box->buttons()) buttons->push_back(button->text().toStdWString());
            box->buttons().front()->click();
            return true;
        });
    }
    // Closes the player's window once it shows, answering the close question Yes.
    void closeWhenShown() {
        PlayerFixture::retryFromLoop(std::chrono::milliseconds(20), [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && dynamic_cast<ReelwickDlg*>(platform::ui::CWnd::fromWidget(top))) {
                    answerBox(nullptr, QMessageBox::Yes);
                    top->close();
                    return true;
                }
            }
            return false;
        });
    }

    TempDir _root;
    QProcess _process;
};
} // namespace

TEST_F(PlayerProgram, TheFirstStartRegistersTheControlForTheUser) {
    ASSERT_FALSE(registered());
    // The real tool, behind one that tells when it has ended: the program's class shows registered before
    // the tool has written the rest, which it would go on writing into a folder the test has removed.
    replaceRegistrationTool("'" DVR_BIN_DIR "/regsvr' \"$@\"");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ALSOFT_DRIVERS", "null");
    _process.setProcessEnvironment(environment);
    _process.start(QString::fromStdString(bin() + "/Reelwick"), {});
    ASSERT_TRUE(_process.waitForStarted(10000));
    ASSERT_TRUE(PlayerFixture::pumpUntil(
        [&] { return (registered() && registrationToolRan()) || _process.state() != QProcess::Running; },
        std::chrono::seconds(20)));
    EXPECT_TRUE(registered());
    const platform::com::ClassRegistry registry;
    const auto clsid = registry.clsidFromProgId(ReelwickApp::kControlProgId);
    ASSERT_TRUE(clsid);
    EXPECT_EQ(fs::path(*registry.library(*clsid)).parent_path(), fs::path(bin()));
}

TEST_F(PlayerProgram, ARegisteredControlRunsNoRegistrationToolAgain) {
    const std::string backup = _root.file("backup.strg");
    playerstorage::write(backup, 4);
    closeWhenShown();
    EXPECT_EQ(runInProcess({backup, "0"}), ReelwickApp::kExitClosed);
    ASSERT_TRUE(registered());
    replaceRegistrationTool(0);
    closeWhenShown();
    EXPECT_EQ(runInProcess({backup, "0"}), ReelwickApp::kExitClosed);
    EXPECT_FALSE(registrationToolRan());
}

TEST_F(PlayerProgram, AFailingRegistrationShowsTheFatalBoxAndEndsWithStatusOne) {
    replaceRegistrationTool(1);
    std::wstring shown;
    answerBox(&shown);
    EXPECT_EQ(runInProcess({}), ReelwickApp::kExitStartFailed);
    EXPECT_TRUE(registrationToolRan());
    EXPECT_NE(shown.find(L"Zirovezo2.ocx not registered."), std::wstring::npos);
}

// The fatal box comes before the player's window, and still speaks the user's language to its button.
TEST_F(PlayerProgram, TheFatalBoxBeforeTheWindowSpeaksTheUsersLanguage) {
    const char* before = std::getenv("LC_ALL");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    reelwick::useStandardTexts(platform::sys::kLanguageEnglish); // as an English run before would leave them
    replaceRegistrationTool(1);
    std::wstring shown;
    std::vector<std::wstring> buttons;
    pressBox(&shown, &buttons);
    const int status = runInProcess({});
    if (kept) {
        setenv("LC_ALL", kept->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(status, ReelwickApp::kExitStartFailed);
    EXPECT_NE(shown.find(L"치명적인 오류"), std::wstring::npos);
    EXPECT_EQ(buttons, std::vector<std::wstring>{L"확인"});
}

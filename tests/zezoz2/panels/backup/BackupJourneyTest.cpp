// Backups from the real main window in playback of the simulated recorder: the backup menu, the dialog
// filled with keys, the progress dialog to its result, the file written, the system log and the
// integration server; a dialog closed without Start, a removed target folder, the section choice and a
// cancel midway.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QDateTimeEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <thread>

#include "fixtures/ProgramFixture.h"
#include "fixtures/PanelFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "backup/StorageBackupFormat.h"
#include "platform/sys/Folders.h"
#include "support/FileText.h"
#include "support/SharedFolderFiles.h"
#include "support/SqliteShell.h"
#include "support/ims/ImsSimulator.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/recorder/TestStreams.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/panels/backup/SaveAVIDialog.h"
#include "zezoz2/panels/backup/SaveEXEDialog.h"
#include "zezoz2/panels/backup/SaveMP4Dialog.h"
#include "zezoz2/panels/backup/SaveVazavaDialog.h"
#include "zezoz2/panels/backup/SectionSelectDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "vazava/storage/FileStorage.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kBackupCommand = 4147;
// A recorder model that writes MP4.
constexpr uint32_t kMp4Model = 208;
// The password box of the control's storage password dialog.
constexpr uint32_t kStoragePasswordEdit = 318;

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

void useLanguage(int32_t languageId) {
    LanguageIdentifier::getInstance()->setLanguage(languageId);
    FontFactory::getInstance()->setLanguage(languageId);
}

// A click on the dialog's button, handled before it returns.
void clickButton(platform::ui::CWnd& dialog, uint32_t id) {
    platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND,
                              platform::ui::makeWParam(static_cast<uint16_t>(id), platform::ui::BN_CLICKED),
                              static_cast<platform::ui::LPARAM>(dialog.getDlgItem(id)->handle()));
}

// Types the keys into a picker from its first field on.
void typeInto(SaveBackupDialog& dialog, uint32_t picker, const char* keys) {
    auto* edit = qobject_cast<QDateTimeEdit*>(dialog.picker(picker).widget());
    edit->setFocus();
    edit->setSelectedSection(edit->sectionAt(0));
    const std::string text = keys;
    QTest::keyClicks(edit, QString::fromStdString(text.substr(0, text.find_first_of("ap"))));
    // The half of the day, in its own field.
    if (const size_t half = text.find_first_of("ap"); half != std::string::npos) {
        const bool morning = text[half] == 'a';
        edit->setSelectedSection(QDateTimeEdit::AmPmSection);
        for (int step = 0; step < 2 && (edit->time().hour() < 12) != morning; ++step) {
            QTest::keyClick(edit, morning ? Qt::Key_Down : Qt::Key_Up);
        }
    }
}

struct Choice {
    std::string file;
    // Keys of the From and To pickers: the date as yyyyMMdd, the time as hhmmss and "a" or "p".
    const char* fromDate;
    const char* fromTime;
    const char* toDate;
    const char* toTime;
    // From 0: the one camera, or in the storage format cameras 1 up to it.
    int camera;
    // The storage format's password; none when empty.
    std::string password = {};
};

// The operator's steps in the MP4 dialog: the file through the file dialog, the interval with keys, the
// camera from the list, then Start.
std::function<void(SaveBackupDialog&)> fillAndStart(ModalDriver& driver, const Choice& choice, bool* startEnabled,
                                                    std::function<void()> beforeStart = nullptr) {
    driver.chooseFile(choice.file);
    return [choice, startEnabled, beforeStart](SaveBackupDialog& dialog) {
        clickButton(dialog, SaveBackupDialog::kBrowseButton);
        typeInto(dialog, SaveBackupDialog::kFromDate, choice.fromDate);
        typeInto(dialog, SaveBackupDialog::kFromTime, choice.fromTime);
        typeInto(dialog, SaveBackupDialog::kToDate, choice.toDate);
        typeInto(dialog, SaveBackupDialog::kToTime, choice.toTime);
        if (auto* storage = dynamic_cast<SaveVazavaDialog*>(&dialog)) {
            // Cameras 1 to camera + 1 ticked under the camera button, and the password chosen.
            clickButton(dialog, SaveBackupDialog::kCameraButton);
            for (int camera = 0; camera <= choice.camera; ++camera) {
                storage->selector().list().setCheck(camera + 1, true);
            }
            if (!choice.password.empty()) {
                auto* box = qobject_cast<QAbstractButton*>(dialog.getDlgItem(SaveBackupDialog::kAuthenticationBox)->widget());
                box->setChecked(true);
                clickButton(dialog, SaveBackupDialog::kAuthenticationBox);
                ShownWindows passwordDialog;
                const std::string password = choice.password;
                passwordDialog.when<PasswordSetupDialog>([password](PasswordSetupDialog& open) {
                    for (uint32_t id : {PasswordSetupDialog::kNewEdit, PasswordSetupDialog::kConfirmEdit}) {
                        QTest::keyClicks(open.getDlgItem(id)->widget(), QString::fromStdString(password));
                    }
                    platform::ui::sendMessage(open.handle(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
                });
                clickButton(dialog, SaveBackupDialog::kPasswordButton);
            }
        } else {
            dialog.cameraList().setCurSel(choice.camera);
            platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND,
                                      platform::ui::makeWParam(SaveBackupDialog::kCameraList, platform::ui::CBN_SELCHANGE),
                                      static_cast<platform::ui::LPARAM>(dialog.cameraList().handle()));
        }
        *startEnabled = dialog.getDlgItem(SaveBackupDialog::kStartButton)->isWindowEnabled();
        if (!*startEnabled) {
            for (uint32_t id = SaveBackupDialog::kFromDate; id <= SaveBackupDialog::kToTime; ++id) {
                ADD_FAILURE() << qobject_cast<QDateTimeEdit*>(dialog.picker(id).widget())->text().toStdString();
            }
            ADD_FAILURE() << platform::sys::wideToUtf8(dialog.getDlgItemText(SaveBackupDialog::kFileEdit));
            platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
            return;
        }
        if (beforeStart) {
            beforeStart();
        }
        clickButton(dialog, SaveBackupDialog::kStartButton);
    };
}

// What the progress dialog showed from its first show to its result.
struct Progress {
    std::vector<std::wstring> counts;
    std::wstring first, second;
    bool closeShown = false;
};

// Follows the progress dialog to its result, noting each count shown (and its pictures when named), then
// closes it; `midway` runs once when a count between 0 and 100 shows.
std::function<void(ProgressDialog&)> follow(Progress& seen, const std::string& running = {},
                                            const std::string& finished = {},
                                            std::function<void(ProgressDialog&)> midway = nullptr) {
    return [&seen, running, finished, midway](ProgressDialog& dialog) {
        if (!running.empty()) {
            dialog.widget()->grab().save(QString::fromStdString(running));
        }
        bool midwayDone = !midway;
        // Close shows at a cancel already; the result replaces the first line.
        const std::wstring firstLine = dialog.getDlgItemText(ProgressDialog::kFirstLineId);
        seen.closeShown = pumpUntil([&] {
            const std::wstring count = dialog.getDlgItemText(ProgressDialog::kProgressTextId);
            if (seen.counts.empty() || seen.counts.back() != count) {
                seen.counts.push_back(count);
            }
            if (!midwayDone && count != L"0%" && count != L"100%") {
                midwayDone = true;
                midway(dialog);
            }
            return dialog.closeButton()->isWindowVisible() &&
                   dialog.getDlgItemText(ProgressDialog::kFirstLineId) != firstLine;
        });
        seen.first = dialog.getDlgItemText(ProgressDialog::kFirstLineId);
        seen.second = dialog.getDlgItemText(ProgressDialog::kSecondLineId);
        if (!finished.empty()) {
            dialog.widget()->grab().save(QString::fromStdString(finished));
        }
        dialog.closeButton()->widget()->setFocus();
        platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
    };
}

// The percentages shown, in order.
std::vector<int> percentsOf(const std::vector<std::wstring>& counts) {
    std::vector<int> percents;
    for (const std::wstring& count : counts) {
        percents.push_back(std::stoi(count));
    }
    return percents;
}

// ffprobe's answer on the file's streams, one line each.
std::string probeStreams(const std::string& path) {
    std::string probe;
    EXPECT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                  "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path},
                                 probe))
        << path;
    return probe;
}

// The first picture's middle pixel (0xRRGGBB).
uint32_t middleColour(const std::string& path) {
    std::string rgb;
    EXPECT_TRUE(teststreams::run({"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                  "rgb24", "-"},
                                 rgb));
    const size_t at = (24 * 64 + 32) * 3;
    if (rgb.size() < at + 3) {
        return 0xFFFFFFFF;
    }
    return uint32_t(uint8_t(rgb[at])) << 16 | uint32_t(uint8_t(rgb[at + 1])) << 8 | uint8_t(rgb[at + 2]);
}

bool near(uint32_t colour, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((colour >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 60) {
            return false;
        }
    }
    return true;
}

RecorderConfig mp4Model() {
    RecorderConfig config;
    config.productCode = kMp4Model;
    return config;
}

class BackupJourneyTest : public ProgramFixture {
protected:
    explicit BackupJourneyTest(const RecorderConfig& config = mp4Model())
        : _recorder(playbackrecording::Recording::coloured(), config) {
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=127.0.0.1\nPort1=" +
                 std::to_string(_server.port()) + "\n");
        // The default operator works without the integration server: an operator of the server's.
        fs::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        users.close();
    }

    std::vector<std::string> commandLine() {
        std::string secret = passwordArgument("1234");
        secret.replace(0, std::string("/passwdfd:").size(), "/sitepasswdfd:");
        return {"/service:playback", "/sitename:Front", "/siteaddr:127.0.0.1",
                "/siteport:" + std::to_string(_recorder.port()), "/siteuser:admin", secret};
    }

    // Connected, the calendar in, the backup button enabled and the integration server logged in to.
    static bool readyForBackup() {
        Zezoz2Dlg& window = mainWindow();
        return pumpUntil([&] {
            return window.connectionState() == Zezoz2Dlg::kConnected && window.calendarPanel()->isWindowVisible() &&
                   window.button(kBackupCommand)->isWindowEnabled() && window.isImsLoggedIn() &&
                   window.button(4129)->isWindowEnabled();
        });
    }

    // Runs the walk once the operator has logged in, then closes the program.
    void walkProgram(const std::function<void()>& walk) {
        bool walked = false;
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            walk();
            walked = true;
            closeMainWindow();
        });
        EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
        EXPECT_TRUE(walked);
    }

    // The backup menu's MP4 entry chosen, with the steps for the dialogs that follow; it returns once the
    // progress dialog (when one showed) is closed and every step has run.
    // The steps are ShownWindows steps: the menu, which runs its own loop, is no dialog of the driver's.
    void backUpToMp4(std::function<void(SaveBackupDialog&)> dialogStep, std::function<void(ProgressDialog&)> progressStep,
                     std::vector<std::wstring>* offered = nullptr, const std::string& menuPicture = {}) {
        backUp<SaveMP4Dialog>(languageText("IDS_SAVE_MP4"), std::move(dialogStep), std::move(progressStep), offered,
                              menuPicture);
    }

    // The backup of the menu entry with the text, its dialog of class D.
    template <class D>
    void backUp(const std::wstring& entry, std::function<void(SaveBackupDialog&)> dialogStep,
                std::function<void(ProgressDialog&)> progressStep, std::vector<std::wstring>* offered = nullptr,
                const std::string& menuPicture = {}) {
        bool followed = !progressStep;
        pickMenuItem(_menus, entry, offered, menuPicture);
        _menus.when<D>([dialogStep](D& dialog) { dialogStep(dialog); });
        if (progressStep) {
            _menus.when<ProgressDialog>([&followed, progressStep](ProgressDialog& dialog) {
                progressStep(dialog);
                followed = true;
            });
        }
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, kBackupCommand, 0);
        EXPECT_TRUE(pumpUntil([&] {
            return followed && _driver.dialogsDone() && !mainWindow().backupProgress().getSafeHwnd();
        }));
    }

    // The system log's backup lines.
    std::string backupLog() { return sqliteShell(dataFile("system.log"), "SELECT type, message FROM log WHERE type = 25;"); }

    PlaybackRecorder _recorder;
    ims::ImsSimulator _server;
    ShownWindows _menus;
};

} // namespace

TEST_F(BackupJourneyTest, AnMp4BackupOfCameraTwoIsWrittenLoggedAndReported) {
    const std::string target = _root.file("clip.mp4");
    const std::string korean = _root.file("clip-ko.mp4");
    std::vector<std::wstring> offered, menuTexts, offeredInKorean, koreanTexts;
    Progress english, inKorean;
    bool startEnabled = false, koreanStartEnabled = false;
    walkProgram([&] {
        menuTexts = {languageText("IDS_SAVE_MP4"), languageText("IDS_SAVE_BACKUP") + L" (.strg)",
                     languageText("IDS_SAVE_BACKUP") + L" (.exe)"};
        ASSERT_TRUE(readyForBackup()) << mainWindow().connectionState() << mainWindow().calendarPanel()->isWindowVisible()
                                      << mainWindow().button(kBackupCommand)->isWindowEnabled()
                                      << mainWindow().isImsLoggedIn();
        backUpToMp4(fillAndStart(_driver, {target, "20240305", "100000a", "20240305", "100005a", 1}, &startEnabled),
                    follow(english, pngPath("BackupProgressRunning-en"), pngPath("BackupProgressFinished-en")),
                    &offered, "backup_menu_en");

        // A change of language reaches the menu the next time it opens, with no new connection.
        useLanguage(1042);
        koreanTexts = {languageText("IDS_SAVE_MP4"), languageText("IDS_SAVE_BACKUP") + L" (.strg)",
                       languageText("IDS_SAVE_BACKUP") + L" (.exe)"};
        backUpToMp4(fillAndStart(_driver, {korean, "20240305", "100000a", "20240305", "100002a", 0}, &koreanStartEnabled),
                    follow(inKorean, pngPath("BackupProgressRunning-ko"), pngPath("BackupProgressFinished-ko")),
                    &offeredInKorean, "backup_menu_ko");
        useLanguage(1033);
    });
    EXPECT_EQ(offered, menuTexts);
    EXPECT_EQ(offeredInKorean, koreanTexts);
    EXPECT_NE(koreanTexts, menuTexts);
    EXPECT_TRUE(startEnabled);
    EXPECT_TRUE(english.closeShown);
    ASSERT_FALSE(english.counts.empty());
    EXPECT_EQ(english.counts.front(), L"0%");
    EXPECT_EQ(english.counts.back(), L"100%");
    const std::vector<int> percents = percentsOf(english.counts);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << testing::PrintToString(percents);
    EXPECT_EQ(english.first, L"Completed.") << backupLog();
    EXPECT_EQ(english.second, L"");
    EXPECT_EQ(inKorean.first, L"완료되었습니다.");

    // One H.264 stream of camera 2's green pictures: 2 a second from 10:00:00 to 10:00:05.
    const std::string streams = probeStreams(target);
    EXPECT_EQ(streams.substr(0, 5), "h264,") << streams;
    EXPECT_EQ(std::count(streams.begin(), streams.end(), '\n'), 1) << streams;
    EXPECT_GE(std::stoi(streams.substr(5)), 10) << streams;
    EXPECT_TRUE(near(middleColour(target), 0x00FF00)) << std::hex << middleColour(target);
    EXPECT_TRUE(near(middleColour(korean), 0xFF0000)) << std::hex << middleColour(korean);

    // The log's date format, the kind and the file written.
    EXPECT_EQ(backupLog(), "25|2024-03-05 10:00:00 ~ 2024-03-05 10:00:05 (2) MP4 " + target + "\n"
                           "25|2024-03-05 10:00:00 ~ 2024-03-05 10:00:02 (1) MP4 " + korean + "\n");
    std::vector<ims::Request> reports;
    for (const ims::Request& request : _server.received("ReportEvent")) {
        if (request.fields.at(u"EventType") == u"DeviceBackupExecuted") {
            reports.push_back(request);
        }
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].fields.at(u"DeviceAddress"), u"127.0.0.1");
    const std::string line = "2024-03-05 10:00:00 ~ 2024-03-05 10:00:05 (2) MP4 " + target;
    EXPECT_EQ(reports[0].fields.at(u"Description"), std::u16string(line.begin(), line.end()));
}

// A dialog closed without Start, a target folder removed before Start, and an interval over two sections:
// section 2 chosen, then the section dialog closed.
TEST_F(BackupJourneyTest, ClosedDialogsRemovedFoldersAndTheSectionChoice) {
    const std::string unwritten = _root.file("never.mp4");
    const std::string gone = _root.file("gone");
    const std::string second = _root.file("section2.mp4");
    const std::string cancelled = _root.file("cancelled.mp4");
    fs::create_directories(gone);
    bool pausedAfterClose = false, startEnabled = false;
    Progress removed, chosen, dismissed;
    std::vector<std::wstring> sections;
    std::wstring failed, writeFail, cancel;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        Zezoz2Dlg& window = mainWindow();
        failed = languageText("IDS_MSG_FAIL");
        writeFail = languageText("IDS_DATA_WRITE_FAIL");
        cancel = languageText("IDS_MSG_CANCEL");

        // Playing, then the dialog closed: playback stays paused and nothing starts.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4129, 0);
        ASSERT_TRUE(pumpUntil([&] { return window.pendingPlayback().state.mode != PlaybackCommandState::kStopped; }));
        backUpToMp4(
            [&](SaveBackupDialog& dialog) {
                dialog.setDlgItemText(SaveBackupDialog::kFileEdit, platform::sys::utf8ToWide(unwritten));
                platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
            },
            nullptr);
        pausedAfterClose =
            pumpUntil([&] { return window.pendingPlayback().state.mode == PlaybackCommandState::kStopped; });

        // The folder goes while the dialog is open.
        backUpToMp4(fillAndStart(_driver, {gone + "/clip.mp4", "20240305", "100000a", "20240305", "100005a", 1},
                                 &startEnabled, [&] { fs::remove_all(gone); }),
                    follow(removed));

        // Sections 1 and 2 in the interval: the dialog offers both; "2" backs up section 2 alone.
        _menus.when<SectionSelectDialog>([&](SectionSelectDialog& dialog) {
            for (int i = 0; i < dialog.list().getCount(); ++i) {
                sections.push_back(dialog.list().getText(i));
            }
            dialog.list().setCurSel(1);
            platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
        });
        backUpToMp4(fillAndStart(_driver, {second, "20240305", "100000a", "20240305", "020005p", 1}, &startEnabled),
                    follow(chosen));
        _menus.when<SectionSelectDialog>([](SectionSelectDialog& dialog) {
            platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
        });
        backUpToMp4(fillAndStart(_driver, {cancelled, "20240305", "100000a", "20240305", "020005p", 1}, &startEnabled),
                    follow(dismissed));
    });
    EXPECT_TRUE(pausedAfterClose);
    EXPECT_FALSE(fs::exists(unwritten));

    EXPECT_EQ(removed.first, failed);
    EXPECT_EQ(removed.second, writeFail);

    EXPECT_EQ(sections, (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(chosen.counts.back(), L"100%");
    const std::string streams = probeStreams(second);
    ASSERT_EQ(streams.substr(0, 5), "h264,") << streams;
    // Two frames a second from 14:00:00 to 14:00:05: section 1's frames of 10:00 are not in it.
    EXPECT_LE(std::stoi(streams.substr(5)), playbackrecording::Recording::kFramesPerSection) << streams;
    EXPECT_TRUE(near(middleColour(second), 0x00FF00));

    EXPECT_EQ(dismissed.first, cancel);
    EXPECT_EQ(dismissed.second, L"");
    EXPECT_FALSE(fs::exists(cancelled));

    // The dialog closed without Start wrote no line; the failed and the cancelled backup say so, as an
    // error and a warning.
    EXPECT_EQ(sqliteShell(dataFile("system.log"), "SELECT level, type, message FROM log WHERE type = 25;"),
              "1|25|2024-03-05 10:00:00 ~ 2024-03-05 10:00:05 (2) MP4 " + gone + "/clip.mp4 Failed. The data cannot be written.\n"
              "3|25|2024-03-05 10:00:00 ~ 2024-03-05 14:00:05 (2) MP4 " + second + "\n"
              "2|25|2024-03-05 10:00:00 ~ 2024-03-05 14:00:05 (2) MP4 " + cancelled + " Cancelled.\n");
}

// The recorder holds the backup's play after a few frames: Cancel then ends it as cancelled, and what was
// written stays, closed so that it plays.
TEST_F(BackupJourneyTest, CancelMidwayShowsTheCancelAndKeepsWhatWasWritten) {
    _recorder.setInterruption(PlaybackStreamer::Interruption::STALL, 4);
    const std::string target = _root.file("halfway.mp4");
    bool startEnabled = false;
    Progress seen;
    std::wstring cancel;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        cancel = languageText("IDS_MSG_CANCEL");
        backUpToMp4(fillAndStart(_driver, {target, "20240305", "100000a", "20240305", "100005a", 1}, &startEnabled),
                    follow(seen, {}, {}, [](ProgressDialog& dialog) {
                        platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
                    }));
    });
    ASSERT_GE(seen.counts.size(), 2u);
    const int midway = std::stoi(seen.counts[1]);
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 100);
    EXPECT_EQ(seen.first, cancel);
    EXPECT_EQ(seen.second, L"");
    const std::string streams = probeStreams(target);
    ASSERT_EQ(streams.substr(0, 5), "h264,") << streams;
    EXPECT_LE(std::stoi(streams.substr(5)), 4) << streams;
}

// Cameras 1 to 3 in the storage format with a password: the file opens read-only as a storage whose
// "Password" is the format's digest of the typed text, the password never reaches the system log, and
// played back the file asks for it.
TEST_F(BackupJourneyTest, AStorageBackupWithAPasswordKeepsOnlyItsDigest) {
    const std::string target = _root.file("cameras.strg");
    bool startEnabled = false, playsRed = false;
    Progress seen;
    std::wstring completed;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        completed = languageText("IDS_MSG_COMPLETED");
        backUp<SaveVazavaDialog>(languageText("IDS_SAVE_BACKUP") + L" (.strg)",
                                 fillAndStart(_driver, {target, "20240305", "100000a", "20240305", "100005a", 2, "s3cret"},
                                              &startEnabled),
                                 follow(seen));

        // Opened for playback, the file asks its password: a wrong one is refused with a warning and asked
        // again, the right one plays camera 1's red pictures.
        const std::wstring path = platform::sys::utf8ToWide(target);
        const std::vector<const char*> typed = {"wrong", "s3cret"};
        size_t asked = 0;
        QPointer<QWidget> answered;
        _menus.whenAny([&](platform::ui::CWnd& window) {
            auto* dialog = dynamic_cast<platform::ui::CDialog*>(&window);
            platform::ui::CWnd* edit = dialog ? dialog->getDlgItem(kStoragePasswordEdit) : nullptr;
            if (!edit || dialog->widget() == answered.data()) {
                return false;
            }
            answered = dialog->widget();
            QTest::keyClicks(edit->widget(), typed[asked++]);
            platform::ui::sendMessage(dialog->handle(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
            return asked == typed.size();
        });
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_OPEN_BACKUP_FILE,
                                  reinterpret_cast<platform::ui::WPARAM>(path.c_str()), 1);
        EXPECT_TRUE(pumpUntil([&] { return asked == typed.size(); })) << asked;
        platform::ui::CWnd& viewer = *platform::ui::CWnd::fromHandle(mainWindow().control().window());
        playsRed = pumpUntil([&] {
            const QImage image = viewer.widget()->grab().toImage();
            int red = 0;
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4) {
                    red += near(image.pixel(x, y) & 0xFFFFFF, 0xFF0000) ? 1 : 0;
                }
            }
            return red * 16 * 20 > image.width() * image.height();
        });
        viewer.widget()->grab().save(QString::fromStdString(pngPath("BackupStoragePlayed")));
    });
    EXPECT_TRUE(startEnabled);
    EXPECT_EQ(seen.first, completed);
    ASSERT_EQ(_driver.boxes().size(), 1u) << "the wrong password's warning";
    EXPECT_EQ(_driver.boxes()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(playsRed);
    FileStorage storage;
    ASSERT_TRUE(storage.open(target.c_str())) << "read-only";
    std::string stored;
    EXPECT_TRUE(storage.infoValue("Password", stored));
    EXPECT_EQ(stored, storagebackup::passwordDigest("s3cret"));
    storage.close(false);
    const std::string log = backupLog();
    EXPECT_EQ(log, "25|2024-03-05 10:00:00 ~ 2024-03-05 10:00:05 (1~3) STRG " + target + "\n");
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// The three files a self-playing backup starts with, as stand-ins for the test's time in the folders:
// the program's, where the main window looks for them, and the running program's, where the control takes
// them from (one folder outside the tests). Each folder's files are held under its lock, once.
class SelfPlayingStandIns {
public:
    explicit SelfPlayingStandIns(std::vector<std::string> folders) {
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        for (const std::string& folder : folders) {
            _files.push_back(std::make_unique<SharedFolderFiles>(
                folder, std::vector<std::pair<std::string, std::string>>{{"Kestrun", std::string(1000, 'K')},
                                                                         {"tar", std::string(1000, 't')},
                                                                         {"Kestview.tar", std::string(1000, 'K')}}));
        }
    }

private:
    std::vector<std::unique_ptr<SharedFolderFiles>> _files;
};

// Cameras 1 and 2 as a self-playing file: the three pieces, then the storage.
TEST_F(BackupJourneyTest, ASelfPlayingBackupStartsWithItsPieces) {
    const SelfPlayingStandIns standIns({bin(), platform::sys::programFolder()});
    const std::string target = _root.file("cameras.exe");
    bool startEnabled = false;
    Progress seen;
    std::wstring completed;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        completed = languageText("IDS_MSG_COMPLETED");
        backUp<SaveEXEDialog>(languageText("IDS_SAVE_BACKUP") + L" (.exe)",
                              fillAndStart(_driver, {target, "20240305", "100000a", "20240305", "100005a", 1},
                                           &startEnabled),
                              follow(seen));
    });
    EXPECT_EQ(seen.first, completed);
    const std::string bytes = readFileText(target);
    EXPECT_EQ(bytes.substr(0, 3000), std::string(1000, 'K') + std::string(1000, 't') + std::string(1000, 'K'));
    EXPECT_GT(bytes.size(), 3000u + 1000000u) << "the storage follows the pieces";
    EXPECT_EQ(backupLog(), "25|2024-03-05 10:00:00 ~ 2024-03-05 10:00:05 (1,2) EXE " + target + "\n");
}

// Without the loader program and the player archive in the program's folder, the self-playing entry says
// which files are missing, in the operator's language, and opens no dialog.
TEST_F(BackupJourneyTest, ASelfPlayingBackupWithoutItsFilesSaysWhatIsMissing) {
    writeFileText(bin() + "/tar", "t");
    bool dialogShown = false;
    std::vector<std::wstring> texts;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        for (const auto& [language, picture] :
             {std::pair{1033, "BackupFilesMissing-en"}, std::pair{1042, "BackupFilesMissing-ko"}}) {
            _menus.when<SaveEXEDialog>([&](SaveEXEDialog& dialog) {
                dialogShown = true;
                platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
            });
            useLanguage(language);
            mainWindow().enableBackupButton(true);
            const size_t boxes = _driver.boxes().size();
            bool pictured = false;
            _driver.leaveTo([&] { return !pictured; });
            _menus.whenAny([&, picture = std::string(picture)](platform::ui::CWnd&) {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) {
                    return false;
                }
                box->grab().save(QString::fromStdString(pngPath(picture)));
                texts.push_back(box->text().toStdWString());
                pictured = true;
                box->buttons().front()->click();
                return true;
            });
            pickMenuItem(_menus, languageText("IDS_SAVE_BACKUP") + L" (.exe)");
            platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, kBackupCommand, 0);
            EXPECT_TRUE(pumpUntil([&] { return pictured || dialogShown; }));
            _driver.leaveTo({});
            EXPECT_EQ(_driver.boxes().size(), boxes);
        }
        useLanguage(1033);
    });
    const std::wstring files = platform::sys::utf8ToWide(bin() + "/Kestrun\n" + bin() + "/Kestview.tar");
    EXPECT_EQ(texts, (std::vector<std::wstring>{
                         L"The self-playing backup cannot be made: these files are missing from the program's "
                         L"folder:\n" + files,
                         L"자체 재생 백업을 만들 수 없습니다. 프로그램 폴더에 다음 파일이 없습니다:\n" + files}));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(backupLog(), "");
}

// A recorder model without MP4: the menu offers AVI, whose subtitles give each second's date and time.
class AviBackupJourneyTest : public BackupJourneyTest {
protected:
    AviBackupJourneyTest() : BackupJourneyTest(RecorderConfig()) {}
};

TEST_F(AviBackupJourneyTest, AnAviBackupCarriesItsSubtitles) {
    const std::string target = _root.file("clip.avi");
    bool startEnabled = false;
    Progress seen;
    std::vector<std::wstring> offered, expected;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        expected = {languageText("IDS_SAVE_AVI"), languageText("IDS_SAVE_BACKUP") + L" (.strg)",
                    languageText("IDS_SAVE_BACKUP") + L" (.exe)"};
        backUp<SaveAVIDialog>(languageText("IDS_SAVE_AVI"),
                              fillAndStart(_driver, {target, "20240305", "100000a", "20240305", "100005a", 1},
                                           &startEnabled),
                              follow(seen), &offered);
    });
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(seen.counts.back(), L"100%");
    std::string probe;
    EXPECT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                  target},
                                 probe));
    EXPECT_NE(probe.find("video"), std::string::npos) << probe;
    const std::string subtitles = target.substr(0, target.size() - 3) + "srt";
    std::string lines;
    EXPECT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0",
                                  subtitles},
                                 lines))
        << subtitles;
    EXPECT_FALSE(lines.empty());
    std::ifstream file(subtitles);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("00:00:00,000  --> 00:00:01,000\n2024-03-05 10:00:00"), std::string::npos) << text;
}

// The recorder's plays stall after a few frames, so that only a pause ends them: the backup menu's dialog
// pauses playback before it shows, and a dialog closed without Start leaves it paused.
TEST_F(BackupJourneyTest, PlaybackIsPausedWhileTheDialogIsOpenAndStaysPausedWhenItClosesWithoutStart) {
    _recorder.setInterruption(PlaybackStreamer::Interruption::STALL, 4);
    bool playing = false, pausedWhileOpen = false, pausedAfterClose = false;
    walkProgram([&] {
        ASSERT_TRUE(readyForBackup());
        Zezoz2Dlg& window = mainWindow();
        const PlaybackCommandState& state = window.pendingPlayback().state;
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4129, 0);
        playing = state.mode == PlaybackCommandState::kNormal;
        backUpToMp4(
            [&](SaveBackupDialog& dialog) {
                // The recorder's pause report, once the pause asked before the dialog has reached it.
                pausedWhileOpen = pumpUntil([&] { return state.mode == PlaybackCommandState::kStopped; });
                platform::ui::sendMessage(dialog.handle(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
            },
            nullptr);
        // The menu's command has returned: what the closed dialog left in the window's queue is handled too.
        platform::ui::pumpMessages();
        pausedAfterClose = state.mode == PlaybackCommandState::kStopped;
    });
    EXPECT_TRUE(playing);
    EXPECT_TRUE(pausedWhileOpen);
    EXPECT_TRUE(pausedAfterClose);
    EXPECT_EQ(backupLog(), "") << "no backup started";
}

// A remote-setup session of the hosted control with the simulated recorder from start to end: the
// recorder's screen and the operator's input, camera titles, firmware upgrade, export, import, the signage
// check and the zone tools' start data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <cwctype>
#include <unistd.h>

#include "HostedControl.h"
#include "TestPictures.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/TickClock.h"
#include "support/media/ProgramRun.h"
#include "protocol/PacketType.h"
#include "protocol/session/SessionAliveChecker.h"
#include "support/TestTickClocks.h"
#include "support/recorder/LoginVerifier.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/SetupRecorder.h"
#include "zirovezo/RemoteSetupDialog.h"

using platform::com::Variant;

namespace {

using testpictures::jpegOf;
using testpictures::near;
using testpictures::pngPath;

// Ids of the methods called on the control. An explicit value restarts the count, so kUpgrade is
// 0x302, kSetupExport skips to 0x305 and kValidateDigitalSignageFile ends at 0x309. Inserting a
// name in the middle would shift those after it.
enum : DISPID {
    kConnectSetup = 0x300, kDisconnectSetup, kUpgrade, kSetupExport = 0x305, kSetupImport, kCancelSetupImport,
    kEnableSetupScreenInput, kValidateDigitalSignageFile,
};
// Ids of the events the control fires, numbered apart from the methods: 0x300 is kConnectSetup
// when called and kSetupConnected when fired. After the jump to 0x310 the count runs on to 0x315
// for kOpenWebSetup.
enum : DISPID {
    kSetupConnected = 0x300, kSetupDisconnected, kUpgradeReadyReceived, kUpgradeCompleted, kUpgradeFailed,
    kExportReceived = 0x307, kImportReceived, kSetupImportStarted, kSetupImportProgress = 0x310,
    kSetupImportCompleted, kSetupImportFailed, kMotionZoneReady, kPrivacyZoneReady, kOpenWebSetup,
};
// Packet types on the connection to the recorder, a third set of numbers that overlaps the two
// enums: 0x306 is also the value of kSetupImport.
constexpr uint16_t kNetworkInput = 0x306;
constexpr uint16_t kUpgradeInfo = 0x30A;
constexpr uint16_t kUpgradeDone = 0x30C;
constexpr uint16_t kTitleInfo = 0x30E;
constexpr uint16_t kExportRequest = 0x30F;
constexpr uint16_t kFileGet = 0x400;
constexpr uint16_t kFeedback = 0x403;
const std::string kWebSetup = "http://recorder.invalid/setup";

// Reads four bytes as a big-endian number, so 0, 1, 0, 0 gives 65536. The body must hold at least
// offset + 4 bytes, as nothing here checks it. Widening each high byte before the shift keeps a
// byte of 0x80 or more out of the sign bit of an int.
uint32_t wordAt(const std::vector<uint8_t>& body, size_t offset) {
    return static_cast<uint32_t>(body[offset]) << 24 | static_cast<uint32_t>(body[offset + 1]) << 16 |
           static_cast<uint32_t>(body[offset + 2]) << 8 | body[offset + 3];
}

// Copies the bodies in the order of the connection's list, so callers take back() for the latest
// packet and front() or an index for a known one. With no packet of the type the result is empty,
// and neither front() nor back() may be used on it.
std::vector<std::vector<uint8_t>> bodies(RecorderConnection& connection, uint16_t type) {
    std::vector<std::vector<uint8_t>> found;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == type) found.push_back(packet.body);
    }
    return found;
}

// The condition is never true, so this pumps for the whole time. It stands before checks that
// something did not happen, where there is no event to wait for.
void settle(int milliseconds = 300) {
    HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

// The visible top-level window of the size, other than the host's.
QWidget* windowOfSize(QSize size) {
    // The first match wins, and null means that no such window is shown yet, so callers poll with
    // this until the recorder's screen appears.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->size() == size) return widget;
    }
    return nullptr;
}

// Builds the zero-based, one-dimensional array of strings that kSetupImport takes as its list of
// files.
Variant textArray(const std::vector<std::wstring>& texts) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<uint32_t>(texts.size()));
    for (int32_t i = 0; i < static_cast<int32_t>(texts.size()); ++i) {
        BSTR text = platform::com::allocBstr(texts[static_cast<size_t>(i)]);
        SafeArrayPutElement(array, &i, text);
        // SafeArrayPutElement stores its own copy of a BSTR, so the local string has to be freed
        // here or it would leak once for each text.
        SysFreeString(text);
    }
    return Variant::array(VT_BSTR, array);
}

// A file that cannot be opened gives an empty vector, so a comparison with the expected bytes
// fails instead of stopping the test.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
// control is told of the path. An existing file is cut to nothing first.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Starts each test with a setup session already open on a recorder of its own. Members are
// destroyed in reverse order, so the control goes before the simulator it talks to and before the
// folder that holds its files; keep _control declared after both.
class ControlSetup : public testing::Test {
protected:
    void SetUp() override {
        RecorderConfig config;
        config.rawOptions = {setuprecorder::webSetupOption(kWebSetup), setuprecorder::signageOption()};
        // Options and packet handler are in place before the control connects, because the
        // session's options are sent and its packets handled from the start.
        _recorder.setConfig(config);
        _recorder.setPacketHandler(setuprecorder::handler(_behaviour));
        _behaviour->exportFile.resize(5500);
        // The bytes run 3, 10, 17 and so on modulo 256, so index 36 holds 255 and index 37 holds
        // 6. Neighbouring bytes differ, which makes a lost or shifted byte show in the comparison.
        for (size_t i = 0; i < _behaviour->exportFile.size(); ++i) _behaviour->exportFile[i] = static_cast<uint8_t>(i * 7 + 3);
        // The port travels as a signed 16-bit value: a port of 40000 is passed as -25536 and has
        // the same bits. The 0 after the password marks it as plain text, where the digest test
        // passes 2.
        _control.call(kConnectSetup, {Variant::text(L"Setup Site"), Variant::text(L"127.0.0.1"),
                                      Variant::i2(static_cast<int16_t>(_recorder.port())), Variant::text(L"admin"),
                                      Variant::text(L"1234"), Variant::i2(0), Variant::text(L"")});
        ASSERT_TRUE(_control.waitFor(kSetupConnected));
        _connection = _recorder.connection(0);
        ASSERT_NE(_connection, nullptr);
    }

    // Waits until the recorder has count packets of the type.
    bool received(uint16_t type, size_t count) {
        // The count is the total since the connection began, not an increase, so a caller that
        // waits for further packets adds the number already there.
        return HostedControl::pumpUntil([&] { return _connection->receivedCount(type) >= count; });
    }

    TempDir _folder;
    RecorderSimulator _recorder;
    // Shared with the recorder's packet handler, so a test can change the recorder's answers after
    // the session has opened, as the upgrade test does with upgradeResult.
    std::shared_ptr<setuprecorder::Behaviour> _behaviour = std::make_shared<setuprecorder::Behaviour>();
    HostedControl _control{{kSetupConnected, kSetupDisconnected, kUpgradeReadyReceived, kUpgradeCompleted,
                            kUpgradeFailed, kExportReceived, kImportReceived, kSetupImportStarted,
                            kSetupImportProgress, kSetupImportCompleted, kSetupImportFailed, kMotionZoneReady,
                            kPrivacyZoneReady, kOpenWebSetup}};
    // Not owned here: it comes from _recorder and is set once SetUp has seen the session open. A
    // test that connects again has to fetch the new connection itself.
    RecorderConnection* _connection = nullptr;
};

} // namespace

TEST_F(ControlSetup, TheRecordersScreenAndTheOperatorsInput) {
    // The two pictures fill the top left and bottom right quarters of a 400 x 300 screen, which
    // leaves the other two quarters undrawn.
    setuprecorder::sendScreenInfo(*_connection, 400, 300);
    setuprecorder::sendScreenImage(*_connection, 0, 0, jpegOf(200, 150, QColor(200, 0, 0)));
    setuprecorder::sendScreenImage(*_connection, 200, 150, jpegOf(200, 150, QColor(0, 0, 200)));
    QWidget* screen = nullptr;
    QImage shown;
    ASSERT_TRUE(HostedControl::pumpUntil([&] {
        screen = windowOfSize(QSize(400, 300));
        if (!screen) return false;
        shown = screen->grab().toImage();
        // The blue picture was sent last, so once its corner is visible the red one must have been
        // drawn too, and the checks below need no waiting of their own.
        return near(shown.pixel(390, 290), qRgb(0, 0, 200));
    }));
    shown.save(QString::fromStdString(pngPath("control-setup-screen")));
    EXPECT_TRUE(near(shown.pixel(10, 10), qRgb(200, 0, 0)));
    // This is the middle of the first picture, expected white although the picture was made from
    // red, so the check covers more than a flat fill. The next one looks at a quarter the recorder
    // never drew.
    EXPECT_TRUE(near(shown.pixel(100, 75), qRgb(255, 255, 255)));
    EXPECT_FALSE(near(shown.pixel(390, 10), qRgb(200, 0, 0)));

    // Each case performs one action and lists the records it must produce. Backspace, Left and
    // Delete report press and release apart, while a press alone of Enter or Home already sends
    // both, and a typed character gives one record for the whole click.
    const struct {
        const char* name;
        std::function<void(QWidget*)> act;
        // Byte 0 is 1 for a key and 2 for the mouse. For a key, byte 1 is 0 for down and 1 for up,
        // and byte 5 holds the key's code or byte 7 the character. For the mouse, byte 1 is 2 for
        // press and 3 for release, byte 2 is the button, and x and y follow as big-endian pairs:
        // 300 is 1, 44 and 260 is 1, 4.
        std::vector<std::vector<uint8_t>> records;
    } cases[] = {
        {"backspace down", [](QWidget* w) { QTest::keyPress(w, Qt::Key_Backspace); }, {{1, 0, 0, 0, 0, 2, 0, 0}}},
        {"backspace up", [](QWidget* w) { QTest::keyRelease(w, Qt::Key_Backspace); }, {{1, 1, 0, 0, 0, 2, 0, 0}}},
        {"enter", [](QWidget* w) { QTest::keyPress(w, Qt::Key_Return); },
         {{1, 0, 0, 0, 0, 9, 0, 0}, {1, 1, 0, 0, 0, 9, 0, 0}}},
        {"home", [](QWidget* w) { QTest::keyPress(w, Qt::Key_Home); },
         {{1, 0, 0, 0, 0, 3, 0, 0}, {1, 1, 0, 0, 0, 3, 0, 0}}},
        {"left down", [](QWidget* w) { QTest::keyPress(w, Qt::Key_Left); }, {{1, 0, 0, 0, 0, 7, 0, 0}}},
        {"delete up", [](QWidget* w) { QTest::keyRelease(w, Qt::Key_Delete); }, {{1, 1, 0, 0, 0, 1, 0, 0}}},
        {"a character", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::NoModifier); }, {{1, 0, 0, 0, 0, 0, 0, 'a'}}},
        {"left press", [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(30, 40)); },
         {{2, 2, 1, 0, 0, 30, 0, 40}}},
        {"left release", [](QWidget* w) { QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(31, 41)); },
         {{2, 3, 1, 0, 0, 31, 0, 41}}},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(300, 260)); },
         {{2, 2, 3, 0, 1, 44, 1, 4}, {2, 3, 3, 0, 1, 44, 1, 4}}},
        // Leaving with the button held releases it where it was pressed.
        {"press and leave", [](QWidget* w) {
             QTest::mousePress(w, Qt::LeftButton, {}, QPoint(70, 80));
             // A plain leave event carries no position, so the release can use only the remembered
             // point of the press, 70, 80.
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(w, &leave);
         }, {{2, 2, 1, 0, 0, 70, 0, 80}, {2, 3, 1, 0, 0, 70, 0, 80}}},
    };
    for (const auto& c : cases) {
        // The connection keeps the records of all earlier cases; the number before the action
        // marks where this case's own begin.
        const size_t before = _connection->receivedCount(kNetworkInput);
        c.act(screen);
        ASSERT_TRUE(received(kNetworkInput, before + c.records.size())) << c.name;
        // The wait above ends as soon as enough records are there. The extra time lets a surplus
        // one arrive, so that the exact comparison can catch it.
        settle(50);
        const auto sent = bodies(*_connection, kNetworkInput);
        EXPECT_EQ(std::vector<std::vector<uint8_t>>(sent.begin() + static_cast<long>(before), sent.end()), c.records)
            << c.name;
    }

    // With input switched off, Enter sends nothing.
    _control.call(kEnableSetupScreenInput, {Variant::boolean(false)});
    const size_t before = _connection->receivedCount(kNetworkInput);
    QTest::keyPress(screen, Qt::Key_Return);
    // The left click is expected to be silent as well, so the switch covers the mouse and not just
    // the keys.
    QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(_connection->receivedCount(kNetworkInput), before);

    // A screen size beyond 4096 x 4096 leaves the window and its picture as they were.
    setuprecorder::sendScreenInfo(*_connection, 5000, 5000);
    settle();
    EXPECT_EQ(screen->size(), QSize(400, 300));
    EXPECT_TRUE(near(screen->grab().toImage().pixel(10, 10), qRgb(200, 0, 0)));

    // The session's end hides the screen.
    _connection->close();
    ASSERT_TRUE(_control.waitFor(kSetupDisconnected));
    EXPECT_FALSE(screen->isVisible());
    // The first value of the event is the site name that was given to kConnectSetup.
    EXPECT_EQ(_control.last(kSetupDisconnected)[0].text, L"Setup Site");
}

TEST_F(ControlSetup, TitlesEditedAndSentOrCancelled) {
    // Arms a timer that looks for the visible window titled "Title", changes "Yard" to "Parking"
    // if asked, and presses the named button. It is armed before the titles are sent, so the
    // dialog is answered from within the event loop whenever it appears.
    const auto answer = [](const char* button, bool edit) {
        QTimer* timer = new QTimer();
        // The captures are by value because the handler runs after answer has returned. The button
        // text is a string literal, so the pointer stays valid.
        QObject::connect(timer, &QTimer::timeout, [timer, button, edit] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (!widget->isVisible() || widget->windowTitle() != "Title") continue;
                for (QLineEdit* line : widget->findChildren<QLineEdit*>()) {
                    if (edit && line->text() == "Yard") line->setText("Parking");
                }
                for (QPushButton* push : widget->findChildren<QPushButton*>()) {
                    if (push->text() == button) {
                        // The timer is stopped before the click, since the click may run further
                        // events and another tick would then press again. It is deleted later
                        // because this code runs inside its own signal.
                        timer->deleteLater();
                        timer->stop();
                        push->click();
                        return;
                    }
                }
            }
        });
        timer->start(20);
    };
    answer("OK", true);
    setuprecorder::sendTitleInfo(*_connection, {"Gate", "Yard", "Hall"});
    ASSERT_TRUE(received(kTitleInfo, 1));
    const std::vector<uint8_t> body = bodies(*_connection, kTitleInfo).front();
    // The body is searched as raw text, so the check depends on the titles being in it but not on
    // where each one lies.
    const std::string text(body.begin(), body.end());
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_NE(text.find("Gate"), std::string::npos);
    EXPECT_NE(text.find("Parking"), std::string::npos);
    // The old title must be gone, which shows that the edit replaced it and was not sent beside
    // it.
    EXPECT_EQ(text.find("Yard"), std::string::npos);
    // The record counts two cameras: the third title goes back as the recorder sent it.
    EXPECT_NE(text.find("Hall"), std::string::npos);

    answer("Cancel", true);
    setuprecorder::sendTitleInfo(*_connection, {"Gate", "Yard"});
    settle(600);
    // The timer edits "Yard" here too before it presses Cancel, so the count staying at 1 shows
    // that a changed title is dropped with the dialog.
    EXPECT_EQ(_connection->receivedCount(kTitleInfo), 1u);
}

TEST_F(ControlSetup, FirmwareUpgrade) {
    // A package of exactly one chunk: its code, stored shifted, then its length (big-endian).
    std::vector<uint8_t> package(65536);
    for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i % 241);
    const std::string code = "SIMDVR1";
    // Each character is stored 0x2D lower: 'S' (0x53) becomes 0x26 and '1' (0x31) becomes 0x04.
    // The seven characters leave five of the twelve bytes zero, and byte 15 then holds the length,
    // 7.
    for (size_t i = 0; i < 12; ++i) package[i] = i < code.size() ? static_cast<uint8_t>(code[i] - 0x2D) : 0;
    package[12] = 0, package[13] = 0, package[14] = 0, package[15] = static_cast<uint8_t>(code.size());
    const std::string path = _folder.file("package.bin");
    writeFile(path, package);

    setuprecorder::sendUpgradeReady(*_connection, 1, code, 128);
    ASSERT_TRUE(_control.waitFor(kUpgradeReadyReceived));
    const auto ready = _control.last(kUpgradeReadyReceived);
    EXPECT_EQ(ready[0].text, L"SIMDVR1");
    // The 128 announced by the recorder is what the host hands back to kUpgrade, and it returns to
    // the recorder as the first word of the upgrade info below.
    EXPECT_EQ(ready[1].number, 128);
    EXPECT_EQ(ready[2].number, 0);

    const std::wstring file(path.begin(), path.end());
    _control.call(kUpgrade, {Variant::text(file), Variant::text(L"SIMDVR1"), Variant::i4(128), Variant::boolean(false)});
    ASSERT_TRUE(_control.waitFor(kUpgradeCompleted));
    // The upload is compared with the whole file, so the leading code must travel in its shifted
    // form and not as plain text.
    EXPECT_EQ(setuprecorder::uploadedPackage(*_connection), package);
    const auto info = bodies(*_connection, kUpgradeInfo);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(wordAt(info[0], 0), 128u);
    EXPECT_EQ(wordAt(info[0], 4), 65536u);
    const auto done = bodies(*_connection, kUpgradeDone);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(wordAt(done[0], 0), 0u);
    // The package's length, 65536, is given both before the upload and after it, so a package of
    // exactly one chunk must be counted once and not followed by an empty second one in the total.
    EXPECT_EQ(wordAt(done[0], 4), 65536u);

    // A package of another code is refused before anything is sent.
    _control.call(kUpgrade, {Variant::text(file), Variant::text(L"OTHER"), Variant::i4(128), Variant::boolean(false)});
    ASSERT_TRUE(_control.waitFor(kUpgradeFailed));
    // The first value tells the failures apart: 1 for a package of another code, 2 for a file that
    // is missing, and 6 below for the recorder's own verdict. The second carries the recorder's
    // error and stays 0 when the recorder had no part in it.
    EXPECT_EQ(_control.last(kUpgradeFailed)[0].number, 1);
    EXPECT_EQ(_control.last(kUpgradeFailed)[1].number, 0);
    // A missing file fails the download.
    _control.call(kUpgrade, {Variant::text(file + L".none"), Variant::text(L"SIMDVR1"), Variant::i4(1), Variant::boolean(false)});
    // The second argument is the total number of such events so far, so that the failure before
    // this one does not satisfy the wait.
    ASSERT_TRUE(_control.waitFor(kUpgradeFailed, 2));
    EXPECT_EQ(_control.last(kUpgradeFailed)[0].number, 2);
    settle(100);
    // The one info packet is from the successful upgrade, so neither failed call announced
    // anything to the recorder.
    EXPECT_EQ(_connection->receivedCount(kUpgradeInfo), 1u);

    // The recorder's verdict: failed to install, error 0x21.
    _behaviour->upgradeResult = 6;
    _behaviour->upgradeError = 0x21;
    _control.call(kUpgrade, {Variant::text(file), Variant::text(L"SIMDVR1"), Variant::i4(128), Variant::boolean(false)});
    ASSERT_TRUE(_control.waitFor(kUpgradeFailed, 3));
    EXPECT_EQ(_control.last(kUpgradeFailed)[0].number, 6);
    EXPECT_EQ(_control.last(kUpgradeFailed)[1].number, 0x21);
}

TEST_F(ControlSetup, ExportOfTheRecordersFiles) {
    // 100 is no file; 101 the setup file, 102 the system log.
    for (uint32_t value : {100u, 101u, 102u}) setuprecorder::sendWord(*_connection, kExportRequest, value);
    ASSERT_TRUE(_control.waitFor(kExportReceived, 2));
    // Both expected offers are already in; the pause gives a wrongful third one, for the value
    // 100, time to appear before the count is checked.
    settle(100);
    const auto offers = _control.fired(kExportReceived);
    ASSERT_EQ(offers.size(), 2u);
    // The kind reported to the host is the recorder's value less 100: 101 gives 1 and 102 gives 2.
    EXPECT_EQ(offers[0].args[1].number, 1);
    EXPECT_EQ(offers[1].args[1].number, 2);
    const int16_t handle = static_cast<int16_t>(offers[0].args[0].number);

    // Refused: the recorder hears feedback 3.
    _control.call(kSetupExport, {Variant::i2(handle), Variant::i4(2), Variant::boolean(false), Variant::text(L"")});
    ASSERT_TRUE(received(kFeedback, 1));
    // The feedback word is 3 for a refusal, as for a cancelled import, and 0 when the transfer
    // went through.
    EXPECT_EQ(wordAt(bodies(*_connection, kFeedback).back(), 0), 3u);

    // Accepted: a file that was there is replaced by the recorder's, byte for byte.
    const std::string path = _folder.file("setup.dat");
    // The old file is longer than the 5500 bytes exported, so if it were overwritten without being
    // cut, 3500 bytes of 0xEE would remain at its end.
    writeFile(path, std::vector<uint8_t>(9000, 0xEE));
    _control.call(kSetupExport, {Variant::i2(handle), Variant::i4(1), Variant::boolean(true),
                                 Variant::text(std::wstring(path.begin(), path.end()))});
    ASSERT_TRUE(received(kFeedback, 2));
    EXPECT_EQ(wordAt(bodies(*_connection, kFeedback).back(), 0), 0u);
    const auto get = bodies(*_connection, kFileGet);
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(wordAt(get[0], 0), 0u);
    // The name starts at byte 6, after the first word and two more bytes, and comes without a
    // folder in front of it.
    EXPECT_EQ(std::string(get[0].begin() + 6, get[0].begin() + 15), "setup.dat");
    // Nothing waits between the feedback and this read, so the control has to finish writing the
    // file before it reports success to the recorder.
    EXPECT_EQ(fileBytes(path), _behaviour->exportFile);
}

TEST_F(ControlSetup, ImportRequestsAndACancelledImport) {
    // The type told to the host is the request plus one for 0 to 3, so 3 becomes 4, the one with a
    // size limit. -1, sent as 0xFFFFFFFF, becomes 255, and the unknown 7 becomes 0.
    const struct {
        int32_t requested;
        int64_t type;
        int64_t maxSize;
    } requests[] = {{-1, 255, 0}, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 5000000}, {7, 0, 0}};
    size_t count = 0;
    for (const auto& r : requests) {
        setuprecorder::sendWord(*_connection, kFileGet, static_cast<uint32_t>(r.requested));
        ASSERT_TRUE(_control.waitFor(kImportReceived, ++count)) << r.requested;
        const auto args = _control.last(kImportReceived);
        EXPECT_EQ(args[1].number, r.type) << r.requested;
        EXPECT_EQ(args[2].number, r.maxSize) << r.requested;
    }
    // The handle is from the last request, 7. The host names the type again in its call, and the 1
    // passed below is what the failure event reports.
    const int16_t handle = static_cast<int16_t>(_control.last(kImportReceived)[0].number);

    // A setup file of many pieces, cancelled after its first.
    std::vector<uint8_t> file(4 * 262144 + 100);
    // 1048676 bytes in a pattern that repeats every 253, so that pieces whose size is a power of
    // two do not all begin with the same byte.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 253);
    const std::string path = _folder.file("import.dat");
    writeFile(path, file);
    _control.call(kSetupImport, {Variant::i2(handle), Variant::i4(1), Variant::boolean(true),
                                 textArray({std::wstring(path.begin(), path.end())})});
    // Waiting for the first progress event makes sure the import is under way when it is
    // cancelled. A cancel sent earlier would test a different case.
    ASSERT_TRUE(_control.waitFor(kSetupImportProgress));
    _control.call(kCancelSetupImport);
    ASSERT_TRUE(_control.waitFor(kSetupImportFailed));
    const auto failed = _control.last(kSetupImportFailed);
    EXPECT_EQ(failed[0].number, handle);
    EXPECT_EQ(failed[1].number, 1);
    EXPECT_EQ(failed[2].number, 1);
    ASSERT_TRUE(received(kFeedback, 1));
    EXPECT_EQ(wordAt(bodies(*_connection, kFeedback).back(), 0), 3u);
    settle();
    EXPECT_TRUE(_control.fired(kSetupImportCompleted).empty());
    const std::vector<uint8_t> arrived = setuprecorder::importedFile(*_connection);
    // What arrived must be shorter than the file and equal to its beginning: the cancel may cut
    // the transfer, but must not alter or reorder what was sent.
    EXPECT_LT(arrived.size(), file.size());
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), file.begin()));

    // A list that holds no array imports nothing.
    const size_t pieces = _connection->receivedCount(0x402);
    const size_t progress = _control.fired(kSetupImportProgress).size();
    _control.call(kSetupImport, {Variant::i2(handle), Variant::i4(1), Variant::boolean(true), Variant::i4(0)});
    settle(200);
    EXPECT_EQ(_control.fired(kSetupImportProgress).size(), progress);
    EXPECT_EQ(_connection->receivedCount(0x402), pieces);
}

TEST_F(ControlSetup, SignageChecksZoneToolsAndWebSetup) {
    // The recorder's web setup address came with its options.
    ASSERT_FALSE(_control.last(kOpenWebSetup).empty());
    EXPECT_EQ(_control.last(kOpenWebSetup)[1].text, std::wstring(kWebSetup.begin(), kWebSetup.end()));

    // Signage pictures against the recorder's option (JPEG, at most 1920 x 1080).
    const auto jpeg = [&](const std::string& name, const std::string& size, const std::string& format) {
        const std::string path = _folder.file(name);
        // Draws a single frame with ffmpeg in the given size and pixel format. The check is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size,
                                "-frames:v", "1", "-pix_fmt", format, path},
                               STDERR_FILENO)
                        .succeeded);
        return Variant::text(std::wstring(path.begin(), path.end()));
    };
    // 0 means accepted. 2 comes from a picture with other colour sampling (yuvj422p) and from one
    // 2048 wide against the limit of 1920. 1 comes from the last, which has one digit in its name
    // instead of five, though its picture is within the limit.
    const struct {
        Variant file;
        int32_t result;
    } checks[] = {
        {jpeg("pic_00001.jpg", "640x360", "yuvj420p"), 0},
        {jpeg("pic_00002.jpg", "640x360", "yuvj422p"), 2},
        {jpeg("pic_00003.jpg", "2048x1080", "yuvj420p"), 2},
        {jpeg("pic_1.jpg", "64x48", "yuvj420p"), 1},
    };
    for (const auto& c : checks) EXPECT_EQ(_control.call(kValidateDigitalSignageFile, {c.file}).lVal, c.result);

    // The zone tools get the recorder's live port under the default port plan and the account.
    WireBytes motion;
    motion.u32(3).u16(1).u16(2).u16(3).u16(4);
    sendBody(*_connection, 0x310, motion);
    WireBytes privacy;
    privacy.u32(5).u32(9).u16(1).u16(2).u16(3).u16(4);
    sendBody(*_connection, 0x311, privacy);
    ASSERT_TRUE(_control.waitFor(kMotionZoneReady) && _control.waitFor(kPrivacyZoneReady));
    for (DISPID event : {kMotionZoneReady, kPrivacyZoneReady}) {
        const auto args = _control.last(event);
        EXPECT_EQ(args[1].text, L"127.0.0.1");
        // The live port is two below the setup port, in the same signed 16-bit form: a setup port
        // of 40002 gives 40000, which reads as -25536.
        EXPECT_EQ(args[2].number, static_cast<int16_t>(_recorder.port() - 2));
        EXPECT_EQ(args[3].text, L"admin");
        EXPECT_EQ(args[4].text, L"1234");
        EXPECT_EQ(args[5].number, 0);
        // This is the first word of the packet that was sent, 3 for motion and 5 for privacy. The
        // privacy packet's second word, 9, must not be taken for it.
        EXPECT_EQ(args[6].number, event == kMotionZoneReady ? 3 : 5);
    }

    // DisconnectSetup waits until the session is gone.
    EXPECT_EQ(_control.call(kDisconnectSetup, {Variant::boolean(true), Variant::ui4(3000)}).boolVal, VARIANT_TRUE);
    ASSERT_TRUE(_control.waitFor(kSetupDisconnected));
}

// A site whose password the host keeps as its SHA-256 form: 64 hexadecimal digits, which the zone tools
// get back in lower case; a form that is not 64 digits gives no password and no session.
TEST(ControlSetupDigest, HexadecimalPasswords) {
    RecorderConfig config;
    config.algorithm = 1;
    RecorderSimulator recorder(config);
    const std::string digest = saltedDigest(config.password, config.saltBytes, 1);
    std::wstring hex;
    // The digest is raw bytes. Reading them as unsigned keeps a byte such as 0xF3 from being
    // widened to FFFFFFF3 when it is printed.
    for (unsigned char byte : digest) {
        // Room for two digits and the terminator. The padding matters: 0x0A must become "0A", or
        // the text would fall short of 64 digits.
        wchar_t digits[3];
        swprintf(digits, 3, L"%02X", byte);
        hex += digits;
    }
    HostedControl control({kSetupConnected, kSetupDisconnected, kMotionZoneReady});
    const auto connect = [&](const std::wstring& password) {
        control.call(kConnectSetup, {Variant::text(L"Digest Site"), Variant::text(L"127.0.0.1"),
                                     Variant::i2(static_cast<int16_t>(recorder.port())), Variant::text(L"admin"),
                                     Variant::text(password), Variant::i2(2), Variant::text(L"")});
    };
    // Still 64 characters long, so it is the two that are not digits, and not the length, that
    // lead to the refusal.
    connect(hex.substr(0, 62) + L"zz");
    ASSERT_TRUE(control.waitFor(kSetupDisconnected));
    EXPECT_TRUE(control.fired(kSetupConnected).empty());

    connect(hex);
    ASSERT_TRUE(control.waitFor(kSetupConnected));
    // Index 1, because the refused attempt before it also reached the recorder and took index 0.
    RecorderConnection* connection = recorder.connection(1);
    ASSERT_NE(connection, nullptr);
    sendBody(*connection, 0x310, WireBytes().u32(1).u16(0).u16(0).u16(0).u16(0));
    ASSERT_TRUE(control.waitFor(kMotionZoneReady));
    std::wstring lower = hex;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    // The digits went in as capitals, so equality with the lower-case copy shows that the control
    // rewrites them. The 2 that marks a digest is handed on with them, so a zone tool can tell it
    // from a plain password.
    EXPECT_EQ(control.last(kMotionZoneReady)[4].text, lower);
    EXPECT_EQ(control.last(kMotionZoneReady)[5].number, 2);
}

TEST_F(ControlSetup, SignagePicturesImportedUpToTheRecordersTotal) {
    // Request 3 is the signage import, reported as type 4 with a limit of 5000000 bytes.
    setuprecorder::sendWord(*_connection, kFileGet, 3);
    ASSERT_TRUE(_control.waitFor(kImportReceived));
    const int16_t handle = static_cast<int16_t>(_control.last(kImportReceived)[0].number);

    // Two pictures, then a file that would pass the recorder's total of 5000000 bytes: the queue ends there.
    std::vector<std::wstring> files;
    std::vector<uint8_t> expected;
    for (const auto& [name, size] : {std::pair<const char*, size_t>{"pic_00001.jpg", 3000},
                                     {"pic_00002.jpg", 300000}, {"pic_00003.jpg", 4800000}}) {
        // Each picture has its own fill byte (239, 55 and 127), so a picture sent out of order, or
        // bytes of the third one, would show in the comparison.
        std::vector<uint8_t> bytes(size, static_cast<uint8_t>(size % 251));
        const std::string path = _folder.file(name);
        writeFile(path, bytes);
        files.emplace_back(path.begin(), path.end());
        // The first two pictures make 303000 bytes. With the third the total would be 5103000,
        // past the limit, so it is left out of what the recorder should receive.
        if (size < 4000000) expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    _control.call(kSetupImport, {Variant::i2(handle), Variant::i4(4), Variant::boolean(true), textArray(files)});
    ASSERT_TRUE(_control.waitFor(kSetupImportCompleted));
    EXPECT_EQ(_control.last(kSetupImportStarted)[1].number, 4);
    const auto progress = _control.fired(kSetupImportProgress);
    // There is one report for each picture that fits. The fourth value is 2 and not the 3 files
    // passed in, and the fifth goes from 0 to 1, with the second report naming pic_00001.jpg.
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].args[3].number, 2);
    EXPECT_EQ(progress[0].args[4].number, 0);
    EXPECT_EQ(progress[1].args[2].text, L"pic_00001.jpg");
    EXPECT_EQ(progress[1].args[4].number, 1);
    EXPECT_EQ(_control.last(kSetupImportCompleted)[1].number, 4);
    // Completion is reported once the last piece has been handed to the session.
    ASSERT_TRUE(HostedControl::pumpUntil([&] { return setuprecorder::importedFile(*_connection).size() >= expected.size(); }));
    // The wait accepts more bytes than expected, so this exact comparison is what catches any of
    // the third picture.
    EXPECT_EQ(setuprecorder::importedFile(*_connection), expected);
    EXPECT_EQ(_connection->receivedCount(0x401), 2u);
    ASSERT_TRUE(received(kFeedback, 1));
    EXPECT_EQ(wordAt(bodies(*_connection, kFeedback).back(), 0), 0u);
}

// A recorder that keeps the session but never sends its setup screen: once the wait has passed on the tick
// clock the control ends the session itself, and its disconnection names the recorder's silence, so that
// the host's loading notice and greyed menu entry do not stay for ever.
TEST_F(ControlSetup, ARecorderThatNeverSendsItsScreenIsLeftAfterTheWait) {
    const uint32_t now = platform::sys::getTickCount();
    // The clock stands still 30 seconds ahead of the real one. The start value is captured
    // beforehand, so the source does not call getTickCount, which would ask the source again.
    platform::sys::setTickSource([now] { return now + 30000; });
    // The result is kept and asserted after the clock is restored, because a failing ASSERT
    // returns at once and would leave later tests on the false clock.
    const bool ended = _control.waitFor(kSetupDisconnected);
    platform::sys::setTickSource(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(_control.last(kSetupDisconnected)[3].number, 13);
    EXPECT_TRUE(_connection->waitForPeerClose());
}

// A recorder that takes the setup connection and never answers the login: once the login's bound (well
// short of the setup screen's wait) has passed on the tick clock the session ends, told as a recorder
// that does not respond.
TEST(ControlSetupLogin, ALoginNeverAnsweredEndsAsARecorderThatDoesNotRespond) {
    RecorderConfig unanswering;
    unanswering.answerLogin = false;
    RecorderSimulator recorder(unanswering);
    HostedControl control{{kSetupConnected, kSetupDisconnected}};
    control.call(kConnectSetup, {Variant::text(L"Setup Site"), Variant::text(L"127.0.0.1"),
                                 Variant::i2(static_cast<int16_t>(recorder.port())), Variant::text(L"admin"),
                                 Variant::text(L"1234"), Variant::i2(0), Variant::text(L"")});
    // The clock may move only after the login request has arrived; otherwise the wait could begin
    // on the advanced clock and never seem to run out. The connection count is tested first so
    // that connection 0 exists when it is read.
    ASSERT_TRUE(HostedControl::pumpUntil([&] {
        return recorder.connectionCount() == 1 && recorder.connection(0)->receivedCount(COMMON_MESSAGE_REQUEST_LOGIN) == 1;
    }));
    OffsetTickClock clock;
    // One second past the bound, so the result does not hang on whether the limit itself counts as
    // expired.
    clock.advance(SessionAliveChecker::kLoginBoundMs + 1000);
    ASSERT_TRUE(control.waitFor(kSetupDisconnected));
    EXPECT_EQ(control.last(kSetupDisconnected)[3].number, 13);
    // The session ended during login, so the host must not have been told of a connection at any
    // point.
    EXPECT_TRUE(control.fired(kSetupConnected).empty());
    EXPECT_TRUE(recorder.connection(0)->waitForPeerClose());
}

// The setup screen is a framed window titled with the site, whose Escape and close end the session as the
// operator's request.
TEST_F(ControlSetup, EscapeOrTheScreensCloseEndTheSession) {
    const struct {
        const char* name;
        std::function<void(QWidget*)> end;
    } cases[] = {
        {"Escape", [](QWidget* screen) { QTest::keyClick(screen, Qt::Key_Escape); }},
        {"close", [](QWidget* screen) { screen->close(); }},
    };
    // Counts the sessions opened so far, the fixture's included. It is also the total of connect
    // and disconnect events to wait for, and less one it is the index of the recorder's
    // connection: the second case waits for two events and takes connection 1.
    size_t sessions = 1;
    for (const auto& c : cases) {
        if (sessions > 1) {
            _control.call(kConnectSetup, {Variant::text(L"Setup Site"), Variant::text(L"127.0.0.1"),
                                          Variant::i2(static_cast<int16_t>(_recorder.port())), Variant::text(L"admin"),
                                          Variant::text(L"1234"), Variant::i2(0), Variant::text(L"")});
            ASSERT_TRUE(_control.waitFor(kSetupConnected, sessions)) << c.name;
            _connection = _recorder.connection(sessions - 1);
            ASSERT_NE(_connection, nullptr) << c.name;
        }
        setuprecorder::sendScreenInfo(*_connection, 400, 300);
        setuprecorder::sendScreenImage(*_connection, 0, 0, jpegOf(200, 150, QColor(200, 0, 0)));
        QWidget* screen = nullptr;
        // The condition also stores the window, so screen is set for the rest of the case once the
        // wait succeeds.
        ASSERT_TRUE(HostedControl::pumpUntil([&] { return (screen = windowOfSize(QSize(400, 300))) != nullptr; }))
            << c.name;
        EXPECT_EQ(screen->windowTitle(), "Setup Site (127.0.0.1)") << c.name;
        EXPECT_TRUE(screen->windowFlags() & Qt::WindowTitleHint) << c.name;
        EXPECT_TRUE(screen->windowFlags() & Qt::WindowCloseButtonHint) << c.name;
        // Where the recorder has not drawn, the window is filled, and the live wall does not show through.
        ASSERT_TRUE(HostedControl::pumpUntil([&] { return near(screen->grab().toImage().pixel(10, 10), qRgb(200, 0, 0)); }));
        const QImage shown = screen->grab().toImage();
        shown.save(QString::fromStdString(pngPath(std::string("control-setup-screen-before-") + c.name)));
        // The point lies outside the 200 x 150 picture, where the recorder drew nothing. The masks
        // drop the alpha byte, so the colours alone are compared.
        EXPECT_EQ(shown.pixel(300, 250) & 0xFFFFFF, RemoteSetupDialog::kOpaqueBackground & 0xFFFFFF) << c.name;
        c.end(screen);
        ASSERT_TRUE(_control.waitFor(kSetupDisconnected, sessions)) << c.name;
        // 14 marks an end asked for by the operator, where the silent recorder above gives 13, so
        // a host can tell the two apart.
        EXPECT_EQ(_control.last(kSetupDisconnected)[3].number, 14) << c.name;
        // The window is read after the session's end, so the control must have hidden it and not
        // destroyed it by then.
        EXPECT_FALSE(screen->isVisible()) << c.name;
        EXPECT_TRUE(_connection->waitForPeerClose()) << c.name;
        ++sessions;
    }
}

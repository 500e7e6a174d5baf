/*
 * Runs the player's window inside the test process and lets a test drive it by pumping messages.
 * The constructor prepares the configuration folder, the control and the window classes, which has
 * to happen before a window is opened. Opening builds a player that counts control events into the
 * fixture's map, and tests wait on those counts through the pump loop. Message boxes are answered
 * from a timer, because a modal box holds up the code that showed it, so the answer must be
 * requested beforehand.
 */
#include "PlayerFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>
#include <QTimer>
#include <filesystem>

#include "ControlTestSupport.h"
#include "platform/com/ControlRegistration.h"
#include "platform/ui/Styles.h"

namespace {
// The player, counting the control's events as they reach it.
class CountingPlayer : public ReelwickDlg {
public:
    CountingPlayer(std::vector<std::wstring> arguments, std::map<DISPID, int>& fired)
        : ReelwickDlg(std::move(arguments)), _fired(fired) {}
    void onControlEvent(DISPID id, const platform::com::ControlSite::EventArgs& args) override {
        ReelwickDlg::onControlEvent(id, args);
        // Counted after the dialog's own handling, so a test that sees the count rise finds the
        // dialog's reaction to that event already done.
        ++_fired[id];
    }

private:
    std::map<DISPID, int>& _fired;
};
} // namespace

int PlayerFixture::fired(DISPID id) const {
    const auto found = _fired.find(id);
    return found == _fired.end() ? 0 : found->second;
}

PlayerFixture::PlayerFixture() {
    setenv("XDG_CONFIG_HOME", _folder.file("config").c_str(), 1);
    const std::string bin = DVR_BIN_DIR;
    EXPECT_TRUE(platform::com::registerControl("ZIROVEZO.ZirovezoCtrl2.1", bin + "/libZirovezo2.so", bin + "/regsvr", bin));
    uikit_test::registerClasses();
    TimeLinePanel::registerButtonClass();
}

PlayerFixture::~PlayerFixture() {
    // The player refers to the event map, which is declared after it and so would be destroyed
    // first; closing here ends the player while the map still exists.
    _answer.reset();
    close();
}

ReelwickDlg& PlayerFixture::open(const std::vector<std::wstring>& arguments) {
    std::vector<std::wstring> line = {L"Reelwick"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    _fired.clear();
    _dialog = std::make_unique<CountingPlayer>(line, _fired);
    EXPECT_TRUE(_dialog->create(ReelwickDlg::kTemplateId));
    _dialog->showWindow(platform::ui::SW_SHOW);
    return *_dialog;
}

void PlayerFixture::close() {
    if (_dialog) {
        _dialog->destroyWindow();
        _dialog.reset();
    }
}

bool PlayerFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // The condition is tested before the deadline, so it is checked at least once even with a
        // zero timeout.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        uikit_test::pump(5);
    }
    return true;
}

void PlayerFixture::retryFromLoop(std::chrono::milliseconds interval, std::function<bool()> step) {
    QTimer::singleShot(interval, [interval, step = std::move(step)] {
        if (!step()) {
            retryFromLoop(interval, step);
        }
    });
}

void PlayerFixture::answerNextBox(const std::wstring& button, const std::string& picture) {
    // Only the lifetime of this object matters, not its value: replacing it expires the token of
    // an earlier answer still waiting.
    _answer = std::make_shared<int>(0);
    const std::weak_ptr<int> token = _answer;
    retryFromLoop(std::chrono::milliseconds(10), [this, button, picture, token] {
        // Checked before any member is used, since the timer can fire after the fixture is gone.
        if (token.expired()) {
            return true;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return false;
        }
        _answer.reset();
        _boxTexts.push_back(box->text().toStdWString());
        _boxTitles.push_back(box->windowTitle().toStdWString());
        _boxButtons.emplace_back();
        for (QAbstractButton* b : box->buttons()) {
            _boxButtons.back().push_back(b->text().toStdWString());
        }
        if (!picture.empty()) {
            box->grab().save(QString::fromStdString(pngPath(picture)));
        }
        for (QAbstractButton* b : box->buttons()) {
            if (button.empty() || b->text().toStdWString() == button) {
                b->click();
                return true;
            }
        }
        // No button has the requested text, so the first is clicked to keep the box from blocking
        // the test.
        box->buttons().front()->click();
        return true;
    });
}

std::string PlayerFixture::pngPath(const std::string& name) const {
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}

bool PlayerFixture::hasWindowOver() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && _dialog && top != _dialog->widget()) {
            return true;
        }
    }
    return false;
}

QImage PlayerFixture::screen() {
    QWidget* window = _dialog->widget();
    QImage picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&picture);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top == window) {
            continue;
        }
        QImage over = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < over.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(over.scanLine(y));
            for (int x = 0; x < over.width(); ++x) {
                // The mask ignores alpha: 0xFFFF00FF matches and becomes fully transparent, while
                // 0xFFFE00FF stays.
                if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
            }
        }
        // With the player at (100, 50) and the other window at (130, 90) on screen, the picture is
        // drawn at (30, 40).
        painter.drawImage(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), over);
    }
    return picture;
}

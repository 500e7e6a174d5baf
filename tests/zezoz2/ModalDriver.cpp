/*
 * Plays an operator's script against the program's windows. An application-wide event filter
 * reports each window as it is shown, and the answer is posted to run later from that window's own
 * loop. When the event loop is about to block, the driver checks whether the script is used up and
 * the answered windows are gone, and then queues the final step. All of this shares the driver's
 * queues and needs the QApplication to exist before the driver is constructed.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "platform/ui/Messages.h"
#include "platform/ui/ThreadHandOver.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

// Sees every window the program shows, and the user-interface thread's loop running out of work.
class ModalDriver::Watcher : public QObject {
public:
    explicit Watcher(ModalDriver& driver) : _driver(driver) {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(qApp->thread()), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { _driver.idle(); });
    }
    ~Watcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override {
        // Before its receiver: a posted message is taken over from its poster first.
        platform::ui::handOverAcquire(event);
        // Child widgets get Show events as well; only top-level windows are passed on.
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow()) {
                _driver.shown(widget);
            }
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }

private:
    ModalDriver& _driver;
};

ModalDriver::ModalDriver() : _watcher(new Watcher(*this)) {}

ModalDriver::~ModalDriver() {
    delete _watcher;
}

void ModalDriver::finally(std::function<bool()> condition, std::function<void()> step) {
    _condition = std::move(condition);
    _final = std::move(step);
}

// A claim set by leaveTo stays in place, as do the flags of a posted or running final step.
void ModalDriver::reset() {
    _logins.clear();
    _answers.clear();
    _boxes.clear();
    _condition = nullptr;
    _final = nullptr;
    _answered.clear();
    _loginDialogs = 0;
    _dialogs.clear();
    _files.clear();
    _lastDialog = nullptr;
    _splashSteps.clear();
    _splashes = 0;
}

std::vector<std::wstring> ModalDriver::texts() const {
    std::vector<std::wstring> texts;
    for (const Box& box : _boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

void ModalDriver::shown(QWidget* window) {
    // The splash is tried first, so it is counted even while another operator claims the windows.
    if (answerSplash(window) || (_claimed && _claimed())) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        _boxes.push_back({box->text().toStdWString(), box->icon()});
        QAbstractButton* button = nullptr;
        if (!_answers.empty()) {
            // Null when the box lacks the scripted button; the answer is used up all the same and
            // the first button is clicked instead.
            button = box->button(_answers.front());
            _answers.erase(_answers.begin());
        }
        if (!button) {
            button = box->buttons().front();
        }
        // Holds back the final step until this box is destroyed.
        _answered.emplace_back(box);
        // Clicked from the box's own loop, once it runs.
        QTimer::singleShot(0, button, [button] { button->click(); });
        return;
    }
    auto* dialog = dynamic_cast<LoginDialog*>(platform::ui::CWnd::fromWidget(window));
    if (!dialog) {
        answerDialog(window);
        return;
    }
    ++_loginDialogs;
    // With no step left the login is cancelled, so that an unexpected login dialog does not hang
    // the test.
    LoginStep step = _logins.empty() ? cancel() : _logins.front();
    if (!_logins.empty()) {
        _logins.erase(_logins.begin());
    }
    _answered.emplace_back(window);
    QTimer::singleShot(0, window, [step, dialog] { step(*dialog); });
}

bool ModalDriver::finalStepDue() const {
    // _running keeps a loop nested in the final step, such as that of a message box, from starting
    // another one.
    if (!_final || _running || !_logins.empty() || !_answers.empty()) {
        return false;
    }
    // A window answered but not yet destroyed: the program has not taken its next step.
    for (const QPointer<QWidget>& window : _answered) {
        if (window) {
            return false;
        }
    }
    Zezoz2Dlg* main = ProgramState::mainWindow();
    QWidget* modal = QApplication::activeModalWidget();
    // The main window runs modally itself, so it may be the active modal widget; any other modal
    // window delays the step.
    return main && main->widget() && main->widget()->isVisible() && (!modal || modal == main->widget()) &&
           (!_condition || _condition());
}

void ModalDriver::idle() {
    // The loop can run out of work several times before the queued call runs; the flag keeps it to
    // one call.
    if (_stepPosted || !finalStepDue()) {
        return;
    }
    // Run from the loop, not from inside its wait.
    _stepPosted = true;
    QMetaObject::invokeMethod(
        _watcher,
        [this] {
            _stepPosted = false;
            // Checked again, since a window may have been shown between the posting and this call.
            if (!finalStepDue()) {
                return;
            }
            // Taken out of the member before it runs, so the step runs once and may itself set a
            // new one through finally.
            auto step = std::move(_final);
            _final = nullptr;
            _answered.clear();
            _running = true;
            step();
            _running = false;
        },
        Qt::QueuedConnection);
}

ModalDriver::LoginStep ModalDriver::typeAndOk(const std::wstring& user, const std::wstring& password) {
    // Captures copies, because the step runs long after the caller's strings may be gone.
    return [user, password](LoginDialog& dialog) {
        auto* combo = qobject_cast<QComboBox*>(dialog.getDlgItem(LoginDialog::kUserCombo)->widget());
        combo->lineEdit()->setText(QString::fromStdWString(user));
        auto* edit = qobject_cast<QLineEdit*>(dialog.getDlgItem(LoginDialog::kPasswordEdit)->widget());
        edit->setText(QString::fromStdWString(password));
        qobject_cast<QAbstractButton*>(dialog.getDlgItem(platform::ui::IDOK)->widget())->click();
    };
}

ModalDriver::LoginStep ModalDriver::cancel() {
    return [](LoginDialog& dialog) {
        qobject_cast<QAbstractButton*>(dialog.getDlgItem(platform::ui::IDCANCEL)->widget())->click();
    };
}

// Does nothing when there is no main window.
void closeMainWindow() {
    if (Zezoz2Dlg* main = ProgramState::mainWindow()) {
        main->endDialog(platform::ui::IDOK);
    }
}

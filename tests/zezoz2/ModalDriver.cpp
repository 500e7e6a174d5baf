#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

class ModalDriver::Timer : public QTimer {};

ModalDriver::ModalDriver() : _timer(new Timer) {
    QObject::connect(_timer, &QTimer::timeout, [this] { poll(); });
    _timer->start(20);
}

ModalDriver::~ModalDriver() {
    delete _timer;
}

void ModalDriver::finally(std::function<bool()> condition, std::function<void()> step) {
    _condition = std::move(condition);
    _final = std::move(step);
}

void ModalDriver::reset() {
    _logins.clear();
    _answers.clear();
    _boxes.clear();
    _condition = nullptr;
    _final = nullptr;
    _handled = nullptr;
    _loginDialogs = 0;
    _dialogs.clear();
    _files.clear();
    _answered = nullptr;
}

std::vector<std::wstring> ModalDriver::texts() const {
    std::vector<std::wstring> texts;
    for (const Box& box : _boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    Zezoz2Dlg* main = ProgramState::mainWindow();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box == _handled) {
            return;
        }
        _handled = box;
        _boxes.push_back({box->text().toStdWString(), box->icon()});
        QAbstractButton* button = nullptr;
        if (!_answers.empty()) {
            button = box->button(_answers.front());
            _answers.erase(_answers.begin());
        }
        if (!button) {
            button = box->buttons().front();
        }
        QPointer<QAbstractButton> target(button);
        QTimer::singleShot(0, [target] {
            if (target) {
                target->click();
            }
        });
        return;
    }
    auto* dialog = modal ? dynamic_cast<LoginDialog*>(platform::ui::CWnd::fromWidget(modal)) : nullptr;
    if (!dialog && modal && modal != _handled && answerDialog(modal)) {
        _handled = modal;
        return;
    }
    if (dialog) {
        if (modal == _handled || !dialog->isWindowVisible()) {
            return;
        }
        _handled = modal;
        ++_loginDialogs;
        LoginStep step = _logins.empty() ? cancel() : _logins.front();
        if (!_logins.empty()) {
            _logins.erase(_logins.begin());
        }
        QTimer::singleShot(0, [step, dialog] { step(*dialog); });
        return;
    }
    if (main && main->widget() && main->widget()->isVisible() && (!modal || modal == main->widget())) {
        _handled = nullptr;
        if (_final && _logins.empty() && _answers.empty() && (!_condition || _condition())) {
            auto step = std::move(_final);
            _final = nullptr;
            step();
        }
    }
}

ModalDriver::LoginStep ModalDriver::typeAndOk(const std::wstring& user, const std::wstring& password) {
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

void closeMainWindow() {
    if (Zezoz2Dlg* main = ProgramState::mainWindow()) {
        main->endDialog(platform::ui::IDOK);
    }
}

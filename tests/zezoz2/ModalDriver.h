#pragma once

#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CSplashWindow;
class LoginDialog;
class QWidget;
namespace platform::ui {
class CDialog;
}

// Answers the program's modal windows from the user-interface thread as an operator would, as each is
// shown: the login dialog by the next scripted step, message boxes by the next scripted button (the first
// button when none is left), during the final step too. It reads every box it answers. Once the script is
// done, every window it answered is destroyed (the program has taken its next step) and the condition
// holds when the program's loop runs out of work, it runs the final step (closing the main window, say).
class ModalDriver {
public:
    struct Box {
        std::wstring text;
        QMessageBox::Icon icon;
    };
    using LoginStep = std::function<void(LoginDialog&)>;

    ModalDriver();
    ~ModalDriver();

    void login(LoginStep step) { _logins.push_back(std::move(step)); }
    void answer(QMessageBox::StandardButton button) { _answers.push_back(button); }
    void finally(std::function<bool()> condition, std::function<void()> step);
    // Leaves the windows that another operator of the test claims (while it has steps to take) to it.
    void leaveTo(std::function<bool()> claims) { _claimed = std::move(claims); }
    // Forgets the script and what was read.
    void reset();

    const std::vector<Box>& boxes() const { return _boxes; }
    int loginDialogs() const { return _loginDialogs; }
    // The texts of the boxes, in order.
    std::vector<std::wstring> texts() const;

    // Steps for the login dialog.
    static LoginStep typeAndOk(const std::wstring& user, const std::wstring& password);
    static LoginStep cancel();

    // The program's other dialogs, each step for the next dialog of its class that shows (the step closes
    // it), and the file dialogs, each answered with the next file (an empty name cancels it).
    template <class D> void dialog(std::function<void(D&)> step) {
        _dialogs.push_back([step](platform::ui::CDialog& shown) {
            auto* dialog = dynamic_cast<D*>(&shown);
            if (dialog) {
                step(*dialog);
            }
            return dialog != nullptr;
        });
    }
    void chooseFile(const std::string& path) { _files.push_back(path); }
    // The splash: each step for the next splash that shows, while it still shows; the splashes shown.
    void splash(std::function<void(CSplashWindow&)> step) { _splashSteps.push_back(std::move(step)); }
    int splashes() const { return _splashes; }

    // The next user editor, filled in as the operator does: the name typed, the rights boxes clicked in
    // order, the password (when given) set through the password dialog, with the current one typed where it
    // is asked, then OK.
    struct UserEntry {
        std::wstring name;
        std::vector<uint32_t> clicks;
        std::optional<std::wstring> password;
        std::wstring currentPassword;
    };
    void editUser(const UserEntry& entry);
    bool dialogsDone() const { return _dialogs.empty() && _files.empty(); }

private:
    void shown(QWidget* window);
    void idle();
    bool finalStepDue() const;
    // Answers a file dialog or another dialog of the program by the script; false for any other window.
    bool answerDialog(QWidget* window);

    std::vector<LoginStep> _logins;
    std::vector<QMessageBox::StandardButton> _answers;
    std::vector<Box> _boxes;
    std::function<bool()> _condition;
    std::function<void()> _final;
    // The dialogs and boxes answered since the last final step.
    std::vector<QPointer<QWidget>> _answered;
    int _loginDialogs = 0;
    bool _stepPosted = false;
    bool _running = false;
    class Watcher;
    Watcher* _watcher;
    // Each runs its step and answers true when the dialog is of its class.
    std::vector<std::function<bool(platform::ui::CDialog&)>> _dialogs;
    // The dialog the last step answered; it may show again while a file dialog closes over it.
    QPointer<QWidget> _lastDialog;
    std::vector<std::string> _files;
    std::function<bool()> _claimed;
    // Runs the next splash step on a splash that shows; false for any other window.
    bool answerSplash(QWidget* window);
    std::vector<std::function<void(CSplashWindow&)>> _splashSteps;
    int _splashes = 0;
};

// Ends the running main window's modal loop without the close question.
void closeMainWindow();

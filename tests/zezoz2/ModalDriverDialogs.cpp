#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalDriver.h"
#include "platform/ui/Dialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/SplashWindow.h"
#include "zezoz2/Zezoz2Dlg.h"

bool ModalDriver::answerDialog(QWidget* modal) {
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        if (_files.empty() || !files->isVisible()) {
            return false;
        }
        const std::string path = _files.front();
        _files.erase(_files.begin());
        QPointer<QFileDialog> target(files);
        QTimer::singleShot(0, [target, path] {
            if (!target) {
                return;
            }
            if (path.empty()) {
                target->reject();
                return;
            }
            // The whole path typed into the name field and taken at once, as the operator does: changing the
            // dialog's folder first would clear the field.
            auto* name = target->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                target->reject();
                return;
            }
            name->setText(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
            static_cast<QDialog*>(target.data())->accept();
        });
        return true;
    }
    auto* dialog = dynamic_cast<platform::ui::CDialog*>(platform::ui::CWnd::fromWidget(modal));
    Zezoz2Dlg* main = ProgramState::mainWindow();
    // Modeless windows of the program (the message bar) are not the operator's to answer.
    if (!dialog || !dialog->isModal() || _dialogs.empty() || !dialog->isWindowVisible() || (main && dialog == main) ||
        modal == _lastDialog) {
        return false;
    }
    _lastDialog = modal;
    auto step = _dialogs.front();
    _dialogs.erase(_dialogs.begin());
    QPointer<QWidget> shown(modal);
    QTimer::singleShot(0, [step, dialog, shown] {
        if (shown) {
            EXPECT_TRUE(step(*dialog)) << "a dialog of another class showed";
        }
    });
    return true;
}

bool ModalDriver::answerSplash(QWidget* window) {
    auto* splash = dynamic_cast<CSplashWindow*>(platform::ui::CWnd::fromWidget(window));
    if (!splash) {
        return false;
    }
    ++_splashes;
    if (_splashSteps.empty()) {
        return true;
    }
    auto step = _splashSteps.front();
    _splashSteps.erase(_splashSteps.begin());
    // From the start-up's wait, once it runs; the splash may have gone by then.
    QTimer::singleShot(0, [step] {
        if (CSplashWindow* shown = CSplashWindow::current()) {
            step(*shown);
        }
    });
    return true;
}

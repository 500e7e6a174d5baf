#include <QFileDialog>
#include <QTimer>

#include "ModalDriver.h"
#include "platform/ui/Dialog.h"
#include "zezoz2/ProgramState.h"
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
            target->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(target.data())->accept();
        });
        return true;
    }
    auto* dialog = dynamic_cast<platform::ui::CDialog*>(platform::ui::CWnd::fromWidget(modal));
    Zezoz2Dlg* main = ProgramState::mainWindow();
    if (!dialog || _dialogs.empty() || !dialog->isWindowVisible() || (main && dialog == main)) {
        return false;
    }
    DialogStep step = _dialogs.front();
    _dialogs.erase(_dialogs.begin());
    QTimer::singleShot(0, [step, dialog] { step(*dialog); });
    return true;
}

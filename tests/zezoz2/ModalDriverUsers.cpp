/*
 * Scripts the user editor, and the password dialog it opens, as steps in the driver's dialog
 * queue. Nothing is typed here: the steps run later, as each dialog shows.
 */
#include <QString>

#include "DialogOperator.h"
#include "ModalDriver.h"
#include "platform/ui/Dialog.h"
#include "zezoz2/PasswordSetupDialog.h"
#include "zezoz2/UserSetupDialog.h"

void ModalDriver::editUser(const UserEntry& entry) {
    // The entry is copied into the step, which outlives this call.
    dialog<UserSetupDialog>([entry](UserSetupDialog& editor) {
        QWidget* window = editor.widget();
        DialogOperator::type(window, UserSetupDialog::kNameEdit, QString::fromStdWString(entry.name));
        for (uint32_t id : entry.clicks) {
            DialogOperator::click(window, id);
        }
        // An empty password still counts as given; only a missing one skips the password dialog.
        if (entry.password) {
            DialogOperator::click(window, UserSetupDialog::kPasswordButton);
        }
        DialogOperator::click(window, platform::ui::IDOK);
    });
    if (!entry.password) {
        return;
    }
    // Queued after the editor's step because its dialog shows second, opened by the click on the
    // password button.
    dialog<PasswordSetupDialog>([entry](PasswordSetupDialog& passwords) {
        QWidget* window = passwords.widget();
        // The current password is typed only where the dialog enables its field.
        if (DialogOperator::enabled(window, PasswordSetupDialog::kCurrentEdit)) {
            DialogOperator::type(window, PasswordSetupDialog::kCurrentEdit, QString::fromStdWString(entry.currentPassword));
        }
        DialogOperator::type(window, PasswordSetupDialog::kNewEdit, QString::fromStdWString(*entry.password));
        DialogOperator::type(window, PasswordSetupDialog::kConfirmEdit, QString::fromStdWString(*entry.password));
        DialogOperator::click(window, platform::ui::IDOK);
    });
}

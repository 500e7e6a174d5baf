/*
 * Adds a choice of several cameras and an optional password to the base backup dialog. A change of
 * cameras, of the authentication box or of the password ends in validate(), which decides whether
 * the backup can start. The caption and the file filter both ask the virtual extension(), so a
 * subclass changes them by overriding that one method.
 */
#include "zezoz2/panels/backup/SaveVazavaDialog.h"

#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/panels/backup/CameraMaskText.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"

using namespace platform::ui;

// The parameter hides the method of the same name, so this-> is needed to read the base's count.
SaveVazavaDialog::SaveVazavaDialog(uint32_t cameraCount, const DateTime& referenceTime, CWnd* parent)
    : SaveBackupDialog(kTemplateId, cameraCount, referenceTime, parent),
      _selector(this->cameraCount(), BitMask<8>(), this) {
    bindControl(kAuthenticationBox, _authenticationBox);
}

// For the extension "exe" the text ends in " (*.exe)|*.exe||": label and pattern are parted by a
// bar, and two bars end the list.
std::wstring SaveVazavaDialog::fileFilter() const {
    const std::wstring extension = this->extension();
    return languageText("IDS_BACKUP_FILE") + L" (*." + extension + L")|*." + extension + L"||";
}

std::wstring SaveVazavaDialog::extension() const {
    return OemIdentifier::getInstance()->getOem()->backupFileExtension();
}

BitMask32 SaveVazavaDialog::cameraMask() const {
    return BitMask32(_selector.selection().low32());
}

// The start button gets the combined result, after the base has made its own check.
bool SaveVazavaDialog::validate() {
    const bool valid = SaveBackupDialog::validate() && (!authentication || !password.empty());
    enableStart(valid);
    return valid;
}

bool SaveVazavaDialog::onInitDialog() {
    SaveBackupDialog::onInitDialog();
    setWindowText(languageText("IDS_BACKUP") + L" (." + extension() + L")");
    setDlgItemText(kAuthenticationBox, languageText("IDS_AUTHENTICATION"));
    setDlgItemText(kPasswordButton, languageText("IDS_PASSWORD"));
    getDlgItem(kPasswordButton)->enableWindow(authentication);
    _selector.create();
    return true;
}

void SaveVazavaDialog::onCameras() {
    _selector.dropBelow(*getDlgItem(kCameraButton));
}

void SaveVazavaDialog::onSelectionChanged() {
    setDlgItemText(kCameraButton, cameraMaskText64(_selector.selection()));
    validate();
}

// Unticking drops the password, so ticking again keeps validate() false until a new one is chosen.
void SaveVazavaDialog::onAuthentication() {
    authentication = _authenticationBox.getCheck() == BST_CHECKED;
    if (!authentication) {
        password.clear();
    }
    getDlgItem(kPasswordButton)->enableWindow(authentication);
    validate();
}

// Cancelling keeps the earlier password.
void SaveVazavaDialog::onPassword() {
    PasswordSetupDialog dialog(L"", false, this);
    if (dialog.doModal() == IDOK) {
        password = dialog.newPassword();
        validate();
    }
}

bool SaveVazavaDialog::onCommand(uint32_t id, uint16_t code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case kCameraButton: onCameras(); return true;
        case kAuthenticationBox: onAuthentication(); return true;
        case kPasswordButton: onPassword(); return true;
        default: break;
        }
    }
    return SaveBackupDialog::onCommand(id, code);
}

LRESULT SaveVazavaDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE && hasControls()) {
        // The selector's change notice, and real mouse moves: lParam is never read.
        onSelectionChanged();
    }
    return SaveBackupDialog::windowProc(message, wParam, lParam);
}

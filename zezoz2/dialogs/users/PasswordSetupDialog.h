#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

// Sets a new password: the typed current one (when asked) must match the given one in its stored digest
// form, the confirmation must match the new one and the edition's rule must accept it. Each failed check
// warns and keeps the dialog open.
class PasswordSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 208;
    static constexpr uint32_t kCurrentLabel = 1500;
    static constexpr uint32_t kCurrentEdit = 1501;
    static constexpr uint32_t kNewLabel = 1502;
    static constexpr uint32_t kNewEdit = 1503;
    static constexpr uint32_t kConfirmLabel = 1504;
    static constexpr uint32_t kConfirmEdit = 1505;
    static constexpr int32_t kMaxLength = 16;
    // How far the new-password rows move up when the current-password row is hidden.
    static constexpr int32_t kHiddenRowShift = 20;

    // The current password in its stored digest form.
    PasswordSetupDialog(const std::wstring& currentPassword, bool askCurrent, platform::ui::CWnd* parent = nullptr);

    void setHideCurrent(bool hide) { _hideCurrent = hide; }
    // The typed new password after IDOK, else empty.
    const std::wstring& newPassword() const { return _newPassword; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // False after a warning.
    bool check(bool passed, const char* warningKey);

    std::wstring _currentPassword;
    bool _askCurrent;
    bool _hideCurrent = false;
    std::wstring _newPassword;
    platform::ui::CEdit _currentEdit;
    platform::ui::CEdit _newEdit;
    platform::ui::CEdit _confirmEdit;
};

#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

// Asks the operator for the password of a protected recording storage, in the control's language.
class PasswordDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 206;
    static constexpr uint32_t kPasswordLabel = 317;
    static constexpr uint32_t kPasswordEdit = 318;
    static constexpr int32_t kMaxPasswordLength = 16;

    explicit PasswordDialog(uint32_t languageId, platform::ui::CWnd* parent = nullptr);

    // The text entered, after OK.
    const std::wstring& password() const { return _password; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    uint32_t _languageId;
    platform::ui::CEdit _edit;
    std::wstring _password;
};

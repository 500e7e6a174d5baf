#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

// Asks for one password without any check; closing the window cancels.
class PasswordOnlySetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 232;
    static constexpr uint32_t kLabel = 1712;
    static constexpr uint32_t kEdit = 1501;
    static constexpr int32_t kMaxLength = 16;

    explicit PasswordOnlySetupDialog(platform::ui::CWnd* parent = nullptr);

    // The typed password in the thread's code page after IDOK, else empty.
    const std::string& password() const { return _password; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::string _password;
    platform::ui::CEdit _edit;
};

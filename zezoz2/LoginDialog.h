#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

class Site;

// Asks for a user name and a password: the program's users at the operator's login, or a recorder's
// account, where "Add..." can also store the site with the account typed (message 0x52B to the main
// window). One edition shows a logo above the fields.
class LoginDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 215;
    static constexpr uint32_t kUserLabel = 1710;
    static constexpr uint32_t kUserCombo = 1711;
    static constexpr uint32_t kPasswordLabel = 1712;
    static constexpr uint32_t kPasswordEdit = 1713;
    static constexpr uint32_t kAddButton = 1900;
    static constexpr uint32_t WM_ADD_SITE = 0x52B;
    static constexpr int32_t kMaxLength = 16;
    static constexpr int32_t kLogoMargin = 72;

    // The site is not owned and only used with showAdd.
    LoginDialog(const std::wstring& titleSuffix, std::vector<std::wstring> names, bool showAdd, Site* site,
                bool sort, const std::wstring& proposedName, platform::ui::CWnd* parent = nullptr);
    ~LoginDialog() override;

    // The name the user box shows as it was typed before (a login that failed), in place of the proposed
    // entry. Before the dialog runs.
    void setTypedName(const std::wstring& name) { _typedName = name; }

    // After OK.
    const std::wstring& getUserName() const { return _userName; }
    const std::wstring& getPassword() const { return _password; }
    bool hasLogo() const { return _logo != nullptr; }

    // The names in their order case-insensitive ascending, by neighbour exchanges until none is left.
    static void sortNames(std::vector<std::wstring>& names);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void loadLogo();
    void onAdd();

    bool _showAdd;
    bool _sort;
    std::wstring _proposedName;
    std::wstring _typedName;
    std::vector<std::wstring> _names;
    std::wstring _titleSuffix;
    std::wstring _userName;
    std::wstring _password;
    Site* _site;
    std::unique_ptr<platform::gfx::Bitmap> _logo;
    platform::ui::CComboBox _userCombo;
    platform::ui::CEdit _passwordEdit;
};

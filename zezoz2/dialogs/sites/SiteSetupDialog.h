#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "basekit/UniqueID.h"
#include "uikit/AbstractSetupDialog.h"

class Site;

// Adds or edits one site: name, address, port, description, automatic login with its account, initial
// layout and site group. It edits the caller's site and never writes the sites table; a group made with
// its create button is added to the site-group table at once.
class SiteSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 213;
    static constexpr uint32_t kNameEdit = 1701;
    static constexpr uint32_t kNameLabel = 1702;
    static constexpr uint32_t kAddressEdit = 1703;
    static constexpr uint32_t kAddressLabel = 1704;
    static constexpr uint32_t kPortEdit = 1705;
    static constexpr uint32_t kPortLabel = 1706;
    static constexpr uint32_t kDescriptionEdit = 1707;
    static constexpr uint32_t kDescriptionLabel = 1708;
    static constexpr uint32_t kAutoLogin = 1709;
    static constexpr uint32_t kUserLabel = 1710;
    static constexpr uint32_t kUserCombo = 1711;
    static constexpr uint32_t kPasswordLabel = 1712;
    static constexpr uint32_t kPasswordEdit = 1713;
    static constexpr uint32_t kLayoutLabel = 1714;
    static constexpr uint32_t kLayoutList = 1715;
    static constexpr uint32_t kGroupLabel = 1716;
    static constexpr uint32_t kGroupList = 1717;
    static constexpr uint32_t kCreateGroup = 1017;
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kDescriptionLength = 64;
    static constexpr int32_t kAccountLength = 16;
    // The highest live port: the setup port, two above it, must still be a port.
    static constexpr int32_t kHighestPort = 65533;
    // Stands in the password box for a stored password, which never enters the box.
    static constexpr const wchar_t* kPasswordPlaceholder = L"*^*^*";

    SiteSetupDialog(Site& site, bool adding, platform::ui::CWnd* parent = nullptr);
    ~SiteSetupDialog() override;

    // The live port of the port box's text; 0 when it is not a port from 1 to kHighestPort.
    static int32_t portOf(const std::wstring& text);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void fillGroups();
    void updateOkButton();
    void applyAutoLogin();
    void createGroup();
    // Another site with the name, ignoring case.
    bool isDuplicate(const std::wstring& name) const;

    Site& _site;
    bool _adding;
    platform::ui::CEdit _name;
    platform::ui::CEdit _address;
    platform::ui::CEdit _port;
    platform::ui::CEdit _description;
    platform::ui::CButton _autoLogin;
    platform::ui::CComboBox _user;
    platform::ui::CEdit _password;
    platform::ui::CComboBox _layout;
    platform::ui::CComboBox _group;
    // The group of each entry of the group list, by the entry's item data; entry 0 names none.
    std::vector<UniqueID> _groupIds;
};

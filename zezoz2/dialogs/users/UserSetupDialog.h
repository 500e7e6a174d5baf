#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

class User;

// Adds or edits one program user: name, description, password and rights. It edits the caller's record
// and never writes the users table. The edition's default user keeps every right; only its password can
// change here.
class UserSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 207;
    static constexpr uint32_t kNameLabel = 1702;
    static constexpr uint32_t kNameEdit = 1701;
    static constexpr uint32_t kDescriptionLabel = 1708;
    static constexpr uint32_t kDescriptionEdit = 1707;
    static constexpr uint32_t kPasswordButton = 1402;
    static constexpr uint32_t kAllCheck = 1403;
    static constexpr uint32_t kSetupCheck = 1404;
    static constexpr uint32_t kLiveCheck = 1405;
    static constexpr uint32_t kPtzCheck = 1406;
    static constexpr uint32_t kAlarmCheck = 1407;
    static constexpr uint32_t kVoiceCheck = 1408;
    static constexpr uint32_t kPlaybackCheck = 1410;
    static constexpr uint32_t kBackupCheck = 1411;
    static constexpr uint32_t kRemoteSetupCheck = 1412;
    static constexpr uint32_t kUpgradeCheck = 1413;
    static constexpr int32_t kMaxNameLength = 16;
    static constexpr int32_t kMaxDescriptionLength = 64;

    UserSetupDialog(User& user, bool adding, platform::ui::CWnd* parent = nullptr);
    ~UserSetupDialog() override;

    // The rights boxes in use, in order.
    const std::vector<uint32_t>& rightBoxes() const { return _rightBoxes; }
    // Checks the rights boxes from the authority's bits.
    void showAuthority(uint32_t authority);
    // The rights of the checked boxes.
    uint32_t readAuthority() const;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Enables the rights that depend on the clicked one as it is checked, then checks All when every box is.
    void updateRightBoxes(uint32_t clicked);
    void onAll();
    void onPassword();
    void closeUpWithoutPtz();
    bool isChecked(uint32_t id) const;
    void setChecked(uint32_t id, bool checked);
    // Another user holds the name, without regard to case.
    bool isTakenByOther(const std::wstring& name) const;
    void warn(const char* key);

    User& _user;
    bool _adding;
    std::vector<uint32_t> _rightBoxes;
    platform::ui::CEdit _name;
    platform::ui::CEdit _description;
};

#pragma once

#include <cstdint>

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

class Group;

// Names a new site or favorite group, renames one, or confirms the deletion of one with the choice whether
// its members go with it. It edits the caller's group and never writes a table.
class GroupSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 235;
    static constexpr uint32_t kLabel = 1018;
    static constexpr uint32_t kNameEdit = 1019;
    static constexpr uint32_t kDeleteMembers = 1020;
    static constexpr int32_t kMaxLength = 32;
    static constexpr int32_t kAdd = 0;
    static constexpr int32_t kEdit = 1;
    static constexpr int32_t kDelete = 2;

    GroupSetupDialog(Group& group, int32_t mode, bool favorite, platform::ui::CWnd* parent = nullptr);
    ~GroupSetupDialog() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Another group of the same kind with the name, ignoring case.
    bool isDuplicate(const std::wstring& name) const;

    Group& _group;
    int32_t _mode;
    bool _favorite;
    platform::ui::CEdit _name;
    platform::ui::CButton _deleteMembers;
};

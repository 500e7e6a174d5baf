#pragma once

#include <cstdint>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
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

    // The editors' "New ...": names a new site or favorite group and stores it. The box gets its name,
    // selected, with its position in ids as the entry's data. Nothing on Cancel; a refused write warns.
    static void addNewGroup(bool favorite, platform::ui::CWnd* owner, platform::ui::CComboBox& box,
                            std::vector<UniqueID>& ids);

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

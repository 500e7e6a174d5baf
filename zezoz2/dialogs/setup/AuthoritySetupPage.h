#pragma once

#include <cstdint>
#include <string>

#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "platform/ui/Edit.h"
#include "zezoz2/dialogs/setup/TableListPage.h"
#include "zezoz2/dialogs/users/UserSetupDialog.h"

// The users tab of the settings: the program's users by name, the rights of the selected one, and Add, Edit
// and Remove through the user editor, each stored in the users table as soon as the editor closes with OK.
// A change of the logged-in user's row tells the settings listeners that its rights changed.
class AuthoritySetupPage : public TableListPage<User, UserContainer, UserSetupDialog> {
public:
    static constexpr uint32_t kTemplateId = 206;
    static constexpr uint32_t kUserList = 1400;
    static constexpr uint32_t kRightsBox = 1401;
    static constexpr int32_t kMaxUsers = 100;

    AuthoritySetupPage();
    ~AuthoritySetupPage() override;

    SortableListCtrl& userList() { return _list; }
    // Enables the buttons for the selected row (-1: none) and shows that user's rights.
    void updateButtonsAndRights(int32_t row, int32_t rowCount);

protected:
    void showRow(int32_t row) override;
    void fitList() override;
    // Tells the settings listeners when the user is the one logged in.
    void changed(const UniqueID& id) override;

private:
    std::wstring rightsText(int32_t row) const;

    platform::ui::CEdit _rights;
};

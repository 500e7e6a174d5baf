#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractTabPage.h"
#include "uikit/SortableListCtrl.h"

class User;

// The users tab of the settings: the program's users by name, the rights of the selected one, and Add, Edit
// and Remove through the user editor, each stored in the users table as soon as the editor closes with OK.
// A change of the logged-in user's row tells the settings listeners that its rights changed.
class AuthoritySetupPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 206;
    static constexpr uint32_t kUserList = 1400;
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kEditButton = 1003;
    static constexpr uint32_t kRemoveButton = 1004;
    static constexpr uint32_t kRightsBox = 1401;
    static constexpr int32_t kMaxUsers = 100;
    // From this many rows on the list shows its scroll bar.
    static constexpr int32_t kBarRows = 24;

    AuthoritySetupPage();
    ~AuthoritySetupPage() override;

    SortableListCtrl& userList() { return _users; }
    // Enables the buttons for the selected row (-1: none) and shows that user's rights.
    void updateButtonsAndRights(int32_t row, int32_t rowCount);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    void onAdd();
    void onEdit();
    void onRemove();
    void appendRow(const std::wstring& name, const UniqueID& id);
    const UniqueID* idOf(int32_t row) const;
    int32_t selectedRow() const;
    // A copy of the row's user taken under the table's lock; false when the table no longer holds it.
    bool copyOf(int32_t row, User& copy) const;
    std::wstring rightsText(int32_t row) const;
    void showWriteFailure();
    // Tells the settings listeners when the user is the one logged in.
    void rightsChanged(const UniqueID& id);

    SortableListCtrl _users;
    platform::ui::CEdit _rights;
    // The id of every row; the rows' data point at them.
    std::vector<std::unique_ptr<UniqueID>> _ids;
};

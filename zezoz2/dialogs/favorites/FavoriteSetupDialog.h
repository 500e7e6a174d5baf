#pragma once

#include <cstdint>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"
#include "zezoz2/dialogs/favorites/FavoriteSetupListCtrl.h"

class Favorite;

// Adds or edits one favorite without favorite groups: name, description, layout and the 64 camera slots,
// edited in place in the slot list. It edits the caller's favorite and writes no table.
class FavoriteSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 214;
    static constexpr uint32_t kNameLabel = 1702;
    static constexpr uint32_t kNameEdit = 1701;
    static constexpr uint32_t kDescriptionLabel = 1708;
    static constexpr uint32_t kDescriptionEdit = 1707;
    static constexpr uint32_t kLayoutLabel = 1714;
    static constexpr uint32_t kLayoutList = 1715;
    static constexpr uint32_t kSlotList = 1800;
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kDescriptionLength = 64;

    FavoriteSetupDialog(Favorite& favorite, bool adding, platform::ui::CWnd* parent = nullptr);
    ~FavoriteSetupDialog() override;

    FavoriteSetupListCtrl& slotList() { return _list; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    Favorite& _favorite;
    bool _adding;
    platform::ui::CEdit _name;
    platform::ui::CEdit _description;
    platform::ui::CComboBox _layout;
    FavoriteSetupListCtrl _list;
};

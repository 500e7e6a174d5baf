#pragma once

#include <cstdint>

#include "zezoz2/dialogs/favorites/FavoriteEditorDialog.h"
#include "zezoz2/dialogs/favorites/FavoriteSetupListCtrl.h"

// Adds or edits one favorite without favorite groups: name, description, layout and the 64 camera slots,
// edited in place in the slot list. It edits the caller's favorite and writes no table.
class FavoriteSetupDialog : public FavoriteEditorDialog {
public:
    static constexpr uint32_t kTemplateId = 214;
    static constexpr uint32_t kSlotList = 1800;

    FavoriteSetupDialog(Favorite& favorite, bool adding, platform::ui::CWnd* parent = nullptr);
    ~FavoriteSetupDialog() override;

    FavoriteSetupListCtrl& slotList() { return _list; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    FavoriteSetupListCtrl _list;
};

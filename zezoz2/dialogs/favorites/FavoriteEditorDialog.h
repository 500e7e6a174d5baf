#pragma once

#include <cstdint>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

class Favorite;

// What both favorite editors show and store: the title, the name (OK is enabled while there is one), the
// description and the layout. It edits the caller's favorite.
class FavoriteEditorDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kNameLabel = 1702;
    static constexpr uint32_t kNameEdit = 1701;
    static constexpr uint32_t kDescriptionLabel = 1708;
    static constexpr uint32_t kDescriptionEdit = 1707;
    static constexpr uint32_t kLayoutLabel = 1714;
    static constexpr uint32_t kLayoutList = 1715;
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kDescriptionLength = 64;

    ~FavoriteEditorDialog() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    FavoriteEditorDialog(uint32_t templateId, Favorite& favorite, bool adding, platform::ui::CWnd* parent);

    bool onInitDialog() override;
    // Writes the name, description and layout into the favorite; false when the name is empty or another
    // favorite's (the operator is told).
    bool storeFields();

    Favorite& _favorite;
    bool _adding;
    platform::ui::CEdit _name;
    platform::ui::CEdit _description;
    platform::ui::CComboBox _layout;
};

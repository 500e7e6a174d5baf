#pragma once

#include <cstdint>
#include <vector>

#include "appdata/Sequence.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "uikit/AbstractTabPage.h"
#include "zezoz2/dialogs/PickerLayout.h"
#include "zezoz2/dialogs/sequences/SequencePicker.h"

// The sequence tab of the settings in editions without named sequences: the one stored sequence of sites
// and favorites, edited on a copy that is written back when the settings are saved, and its dwell time.
class SequenceSetupPage : public AbstractTabPage, public PickerLayout {
public:
    static constexpr uint32_t kTemplateId = 205;
    static constexpr uint32_t kTree = 1300;
    static constexpr uint32_t kList = 1301;
    static constexpr uint32_t kDurationLabel = 1304;
    static constexpr uint32_t kDurationEdit = 1305;
    static constexpr uint32_t kSecondsLabel = 1306;

    SequenceSetupPage();
    ~SequenceSetupPage() override;

    bool saveSettings() override;
    void loadDefaults() override;
    void loadSettings() override;

    platform::ui::CTreeCtrl& tree() { return _tree; }
    platform::ui::CListCtrl& list() { return _list; }
    bool isChanged() const { return _changed; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    void fillItemList();
    void addTreeItem(platform::ui::HTREEITEM item);
    void onRemove();
    void onRemoveAll();
    void updateMoveButtons();

    platform::ui::CEdit _duration;
    platform::ui::CTreeCtrl _tree;
    platform::ui::CListCtrl _list;
    SequencePicker _picker;
    bool _changed = false;
    Mutex _lock;
    // The working copy of the stored items, and the item of each row.
    std::vector<Sequence> _items;
    std::vector<int32_t> _rowItems;
};

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/ListCtrl.h"
#include "uikit/AbstractTabPage.h"
#include "uikit/SortableListCtrl.h"

// The sequence tab of the settings in editions with named sequences: the sequences by name, the items of
// the selected one, and Add, Edit and Remove, each stored in the sequences table as soon as it is confirmed.
class SequenceGroupSetupPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 233;
    static constexpr uint32_t kSequenceList = 1015;
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kEditButton = 1003;
    static constexpr uint32_t kRemoveButton = 1004;
    static constexpr uint32_t kItemList = 1301;

    SequenceGroupSetupPage();
    ~SequenceGroupSetupPage() override;

    bool saveSettings() override;

    SortableListCtrl& sequenceList() { return _sequences; }
    platform::ui::CListCtrl& itemList() { return _items; }
    void onAdd();
    void onEdit();
    void onRemove();

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    void appendRow(const std::wstring& name, const UniqueID& id);
    const UniqueID* idOf(int32_t row) const;
    void showItems(int32_t row);
    void fitColumns();
    void showError();

    SortableListCtrl _sequences;
    platform::ui::CListCtrl _items;
    Mutex _lock;
    // The id of every row of the sequence list; the rows' data point at them.
    std::vector<std::unique_ptr<UniqueID>> _ids;
};

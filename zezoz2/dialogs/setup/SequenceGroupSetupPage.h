#pragma once

#include <cstdint>

#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "platform/ui/ListCtrl.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"
#include "zezoz2/dialogs/setup/TableListPage.h"

// The sequence tab of the settings in editions with named sequences: the sequences by name, the items of
// the selected one, and Add, Edit and Remove, each stored in the sequences table as soon as it is confirmed.
class SequenceGroupSetupPage : public TableListPage<SequenceGroup, SequencesContainer, SequenceSetupDialog> {
public:
    static constexpr uint32_t kTemplateId = 233;
    static constexpr uint32_t kSequenceList = 1015;
    static constexpr uint32_t kItemList = 1301;

    SequenceGroupSetupPage();
    ~SequenceGroupSetupPage() override;

    bool saveSettings() override;

    SortableListCtrl& sequenceList() { return _list; }
    platform::ui::CListCtrl& itemList() { return _items; }

protected:
    void prepareDetails() override;
    void showRow(int32_t row) override;
    void fitList() override;
    void removalAsked() override;

private:
    platform::ui::CListCtrl _items;
};

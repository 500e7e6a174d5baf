/*
 * Shows the named sequences at the left and the targets of the selected one at the right.
 * Selecting a row runs showRow(), which finds the sequence in the table by the row's id and lists
 * its entries by name. Saving writes nothing here and only tells the listeners of the sequence
 * settings.
 */
#include "zezoz2/dialogs/setup/SequenceGroupSetupPage.h"

#include <algorithm>
#include <vector>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sequences/SequencePicker.h"

using namespace platform::ui;

SequenceGroupSetupPage::SequenceGroupSetupPage() : TableListPage(kSequenceList, "IDS_SEQUENCE") {
    DialogTemplates::add(kTemplateId,
                         pageTemplate(kSequenceList, {L"SysListView32", L"", kItemList, dialogUnits(192, 0, 168, 218),
                                                      LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER |
                                                          WS_TABSTOP}));
    bindControl(kItemList, _items);
}

SequenceGroupSetupPage::~SequenceGroupSetupPage() = default;

void SequenceGroupSetupPage::prepareDetails() {
    // The template hides this list's heading, but a report list still needs a column to show its
    // rows.
    prepareList(_items, "IDS_SEQUENCE");
}

void SequenceGroupSetupPage::fitList() {
    for (CListCtrl* list : {static_cast<CListCtrl*>(&_list), &_items}) {
        int32_t width = list->getClientRect().width();
        // From 24 rows on, the column gives up the width of a scroll bar.
        if (list->getItemCount() >= kBarRows) {
            width -= systemScrollBarWidth();
        }
        list->setColumnWidth(0, std::max(width, 0));
    }
}

// With no row selected the right list keeps its content; removalAsked() is what empties it.
void SequenceGroupSetupPage::showRow(int32_t row) {
    // Edit and Remove act on the chosen sequence: greyed while none is.
    getDlgItem(kEditButton)->enableWindow(row >= 0);
    getDlgItem(kRemoveButton)->enableWindow(row >= 0);
    const UniqueID* id = idOf(row);
    if (!id) {
        return;
    }
    _items.deleteAllItems();
    std::vector<SequenceEntry> entries;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        const SequenceGroup* group = table.find(*id);
        if (!group) {
            return;
        }
        // Copied so that the table's mutex is free again before names are looked up and rows
        // inserted.
        entries = group->getEntries();
    }
    for (const SequenceEntry& entry : entries) {
        if (const auto name = SequencePicker::targetName(entry.type, entry.target)) {
            _items.insertItem(_items.getItemCount(), *name);
        }
    }
}

void SequenceGroupSetupPage::removalAsked() {
    _items.deleteAllItems();
}

bool SequenceGroupSetupPage::saveSettings() {
    Setup::getInstance()->notifyListeners(kSetupGroupSequence);
    return true;
}

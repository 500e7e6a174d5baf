#pragma once

#include <memory>
#include <string>

#include "basekit/thread/Mutex.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "zezoz2/dialogs/setup/RecordListPage.h"

// A record list page over a table of records: every record's name in the list, Add, Edit and Remove
// through the record's editor, each stored in the table as soon as it is confirmed.
template <class Record, class Table, class Editor> class TableListPage : public RecordListPage {
protected:
    using RecordListPage::RecordListPage;

    bool onInitDialog() override {
        AbstractTabPage::onInitDialog();
        prepareControls();
        prepareDetails();
        {
            Table& table = *Table::getInstance();
            MutexLock lock(table.mutex());
            for (const auto& [id, record] : table.records()) {
                appendRow(wide(record->getName()), id);
            }
        }
        fitList();
        _list.sortByColumn(0, true);
        showRow(-1);
        return true;
    }

    // Prepares the control that shows the selected record, before the rows are listed.
    virtual void prepareDetails() {}
    // Fits the columns to the rows, with or without the scroll bar.
    virtual void fitList() = 0;
    // The record of the id was edited or removed.
    virtual void changed(const UniqueID&) {}
    // The removal of a listed record was asked, whether it went through or not.
    virtual void removalAsked() {}

    void onAdd() override {
        auto record = std::make_unique<Record>();
        Editor dialog(*record, true, this);
        if (dialog.doModal() == platform::ui::IDOK) {
            const UniqueID id = record->getId();
            const std::wstring name = wide(record->getName());
            bool added = false;
            {
                Table& table = *Table::getInstance();
                MutexLock lock(table.mutex());
                added = table.add(record);
            }
            if (added) {
                appendRow(name, id);
                _list.ensureVisible(_list.getItemCount() - 1, false);
                showRow(selectedRow());
            } else {
                showWriteFailure();
            }
        }
        if (_list.getItemCount() >= kBarRows) {
            fitList();
        }
    }

    void onEdit() override {
        const int32_t row = selectedRow();
        Record copy;
        if (!copyOf(row, copy)) {
            return;
        }
        Editor dialog(copy, false, this);
        if (dialog.doModal() != platform::ui::IDOK) {
            return;
        }
        bool updated = false;
        {
            Table& table = *Table::getInstance();
            MutexLock lock(table.mutex());
            updated = table.update(copy);
        }
        if (!updated) {
            showWriteFailure();
            return;
        }
        renameRow(row, wide(copy.getName()));
        showRow(row);
        changed(copy.getId());
    }

    void onRemove() override {
        const int32_t row = selectedRow();
        Record copy;
        if (!copyOf(row, copy)) {
            return;
        }
        if (confirmRemoval(wide(copy.getName()))) {
            bool removed = false;
            {
                Table& table = *Table::getInstance();
                MutexLock lock(table.mutex());
                removed = table.remove(copy);
            }
            if (removed) {
                eraseRow(row);
                showRow(-1);
                changed(copy.getId());
            } else {
                showWriteFailure();
            }
        }
        if (_list.getItemCount() < kBarRows) {
            fitList();
        }
        removalAsked();
    }

    // A copy of the row's record taken under the table's lock; false when the table no longer holds it.
    bool copyOf(int32_t row, Record& copy) const {
        const UniqueID* id = idOf(row);
        if (!id) {
            return false;
        }
        Table& table = *Table::getInstance();
        MutexLock lock(table.mutex());
        const Record* record = table.find(*id);
        if (!record) {
            return false;
        }
        copy = *record;
        return true;
    }

    static std::wstring wide(const std::string& text) { return platform::sys::ansiToWide(text); }
};

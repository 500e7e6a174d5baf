/*
 * Keeps a list and a locked table in step, leaving texts, editor and connect request to the
 * derived class. Editors and requests work on records outside the table, so its lock is not held
 * while a modal window or the main window runs. Add, Edit and Remove change the table first and
 * touch the list only once the table has accepted the change. After adding or removing, a notice
 * lets the dialog update its buttons.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"

// A connection page over a table of the operator's own records (sites, favorites): one row per record with
// a heap copy of its id as item data, and Add, Edit and Remove through the record's editor. Lock order:
// the list's, then the table's.
template <class R, class Table> class ConnectStoredPage : public ConnectPage {
public:
    // The dialog posts its own button ids unchanged to the shown page, so these three must equal
    // the dialog's.
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kEditButton = 1003;
    static constexpr uint32_t kRemoveButton = 1004;

    ConnectStoredPage(uint32_t notice, const char* removeQuestion)
        : ConnectPage(notice, kRecordBarRows), _removeQuestion(removeQuestion) {}

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override {
        if (message == platform::ui::WM_COMMAND) {
            switch (wParam & 0xFFFF) {
            case kAddButton: onAdd(); return 0;
            case kEditButton: onEdit(); return 0;
            case kRemoveButton: onRemove(); return 0;
            default: break;
            }
        }
        return ConnectPage::windowProc(message, wParam, lParam);
    }

protected:
    virtual std::vector<Column> columns() const = 0;
    virtual Table& table() const = 0;
    // The texts must come in the order of columns(), because onEdit writes them back by column
    // index.
    virtual std::vector<std::wstring> rowTexts(const R& record) const = 0;
    // The record's editor, modally; its result.
    virtual intptr_t runEditor(R& record, bool adding) = 0;
    // The connect request of the record to the main window.
    virtual void request(const R& record, int32_t mode) = 0;

    bool onInitDialog() override {
        ConnectPage::onInitDialog();
        insertColumns(columns());
        Table& records = table();
        {
            // The lock covers the whole loop because appendRow reads the live records. Fitting and
            // sorting need only the list and follow outside it.
            MutexLock lock(records.mutex());
            for (const auto& [id, record] : records.records()) {
                appendRow(*record);
            }
        }
        fitLastColumn();
        list().sortByColumn(0, true);
        return true;
    }

    void onDestroy() override {
        for (int row = 0; row < list().getItemCount(); ++row) {
            // Each row owns its id, so it is freed here. Zeroing the item data leaves idOf()
            // returning null instead of a freed pointer.
            delete idOf(row);
            list().setItemData(row, 0);
        }
    }

    void onConnect(int32_t mode) override {
        const int row = selectedRow();
        if (row < 0) {
            return;
        }
        hideDialog();
        R copy;
        // A record that has left the table since its row was made ends the connect here, without a
        // request.
        if (!findRecord(row, copy)) {
            return;
        }
        request(copy, mode);
    }

private:
    UniqueID* idOf(int row) const { return reinterpret_cast<UniqueID*>(list().getItemData(row)); }
    // Hides the base class's non-const accessor so that const helpers such as idOf() and
    // findRecord() can reach the list.
    SortableListCtrl& list() const { return const_cast<ConnectStoredPage*>(this)->ConnectPage::list(); }

    int appendRow(const R& record) {
        const int row = list().insertRow(list().getItemCount(), rowTexts(record));
        // The row owns this copy of the id until onRemove or onDestroy deletes it.
        list().setItemData(row, reinterpret_cast<uintptr_t>(new UniqueID(record.getId())));
        return row;
    }

    // Looks the record up by id and copies it while the table is locked. The caller can then use
    // the copy without the lock, and a missing record or a null id gives false.
    bool findRecord(int row, R& copy) const {
        const UniqueID* id = idOf(row);
        Table& records = table();
        MutexLock lock(records.mutex());
        const R* found = id ? records.find(*id) : nullptr;
        if (!found) {
            return false;
        }
        copy = *found;
        return true;
    }

    void warnNotSaved() {
        platform::ui::messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(),
                                 platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    }

    void onAdd() {
        auto record = std::make_unique<R>();
        if (runEditor(*record, true) != platform::ui::IDOK) {
            return;
        }
        // Copied before add() receives the owning pointer, so the row can be built without relying
        // on what is left in it.
        const R added = *record;
        bool stored = false;
        {
            Table& records = table();
            MutexLock lock(records.mutex());
            stored = records.add(record);
        }
        if (!stored) {
            warnNotSaved();
            return;
        }
        int row = 0;
        {
            MutexLock lock(list().getLock());
            row = appendRow(added);
        }
        list().ensureVisible(row, false);
        sendNotice();
        // With kRecordBarRows at 29, this holds from 29 rows on, when the scroll bar takes width
        // from the last column. Below that the width set earlier still fits.
        if (list().getItemCount() > kRecordBarRows - 1) {
            fitLastColumn();
        }
    }

    void onEdit() {
        const int row = selectedRow();
        R copy;
        if (row < 0 || !findRecord(row, copy)) {
            return;
        }
        // The editor works on a copy, so cancelling leaves the table's record as it was.
        if (runEditor(copy, false) != platform::ui::IDOK) {
            return;
        }
        bool stored = false;
        {
            Table& records = table();
            MutexLock lock(records.mutex());
            stored = records.update(copy);
        }
        if (!stored) {
            warnNotSaved();
            return;
        }
        // Only the texts are rewritten. The row keeps its place and its item data, even when the
        // new name would sort elsewhere.
        MutexLock lock(list().getLock());
        const std::vector<std::wstring> texts = rowTexts(copy);
        for (size_t column = 0; column < texts.size(); ++column) {
            list().setItemText(row, static_cast<int>(column), texts[column]);
        }
    }

    void onRemove() {
        if (platform::ui::messageBox(this, languageText(_removeQuestion), productName(),
                                     platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION) != platform::ui::IDYES) {
            return;
        }
        bool failed = false;
        {
            MutexLock listLock(list().getLock());
            Table& records = table();
            MutexLock tableLock(records.mutex());
            for (int row = selectedRow(); row >= 0; row = list().getNextItem(row, platform::ui::LVNI_SELECTED)) {
                // The id is wrapped in a temporary record, which is all remove() gets to find the
                // stored one. A row without an id skips the table and is only taken off the list.
                UniqueID* id = idOf(row);
                // A row whose record stays in the table stays listed.
                if (id && !records.remove(R(*id))) {
                    failed = true;
                    continue;
                }
                delete id;
                list().deleteItem(row);
                // Deleting shifts the later rows up, and the search starts after the given row.
                // When row 4 goes, old row 5 becomes 4, so the search must resume from 3. Deleting
                // row 0 gives -1, which starts from the top.
                row -= 1;
            }
        }
        if (failed) {
            warnNotSaved();
        }
        // The counterpart of the test in onAdd: at 28 rows or fewer the scroll bar is gone and the
        // last column can take its width back.
        if (list().getItemCount() <= kRecordBarRows - 1) {
            fitLastColumn();
        }
        sendNotice();
    }

    // Only the pointer to the language key is kept, so the string must outlive the page; the
    // derived pages pass literals.
    const char* _removeQuestion;
};

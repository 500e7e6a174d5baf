#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListCtrl.h"
#include "uikit/AbstractTabPage.h"
#include "uikit/SortableListCtrl.h"

// A settings tab listing the records of a table by name at the left, with Add, Edit and Remove below the
// list and a control at the right that shows the selected record.
class RecordListPage : public AbstractTabPage {
public:
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kEditButton = 1003;
    static constexpr uint32_t kRemoveButton = 1004;
    // From this many rows on the list shows its scroll bar.
    static constexpr int32_t kBarRows = 24;

    ~RecordListPage() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    RecordListPage(uint32_t listId, const char* headingKey);

    // The page: the list, the three buttons and the control that shows the selected record.
    static platform::ui::DialogTemplate pageTemplate(uint32_t listId, platform::ui::DialogItem details);
    // A full-row report list with one column of the heading, as wide as the list less its scroll bar.
    void prepareList(platform::ui::CListCtrl& list, const char* headingKey);
    // Names the buttons and prepares the list.
    void prepareControls();

    void appendRow(const std::wstring& name, const UniqueID& id);
    const UniqueID* idOf(int32_t row) const;
    int32_t selectedRow() const;
    void eraseRow(int32_t row);
    void renameRow(int32_t row, const std::wstring& name);
    void showWriteFailure();
    bool confirmRemoval(const std::wstring& name);

    virtual void onAdd() = 0;
    virtual void onEdit() = 0;
    virtual void onRemove() = 0;
    // Shows the selected row (-1: none).
    virtual void showRow(int32_t row) = 0;

    SortableListCtrl _list;

private:
    uint32_t _listId;
    const char* _headingKey;
    // The id of every row; the rows' data point at them.
    std::vector<std::unique_ptr<UniqueID>> _ids;
};

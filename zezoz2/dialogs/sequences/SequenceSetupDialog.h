#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appdata/SetupLimits.h"
#include "basekit/thread/Mutex.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "uikit/AbstractSetupDialog.h"
#include "zezoz2/dialogs/PickerLayout.h"
#include "zezoz2/dialogs/sequences/SequencePicker.h"

class SequenceGroup;

// Creates or edits one named sequence: its name, its dwell time and its entries, sites and favorites
// picked from a tree. The entries of the caller's group change as the operator works; name and time on OK.
class SequenceSetupDialog : public AbstractSetupDialog, public PickerLayout {
public:
    static constexpr uint32_t kTemplateId = 234;
    static constexpr uint32_t kNameLabel = 1702;
    static constexpr uint32_t kNameEdit = 1701;
    static constexpr uint32_t kDurationLabel = 1304;
    static constexpr uint32_t kDurationEdit = 1305;
    static constexpr uint32_t kSecondsLabel = 1306;
    static constexpr uint32_t kTree = 1300;
    static constexpr uint32_t kList = 1301;
    static constexpr int32_t kNameLength = 16;
    static constexpr int32_t kMinDuration = setupLimit(kSetupSequenceDuration).low;
    static constexpr int32_t kMaxDuration = setupLimit(kSetupSequenceDuration).high;
    static constexpr int32_t kDefaultDuration = setupLimit(kSetupSequenceDuration).fixedDefault;

    SequenceSetupDialog(SequenceGroup& group, bool adding, platform::ui::CWnd* parent = nullptr);
    ~SequenceSetupDialog() override;

    // The duration typed, when it is a number of 32 bits; an empty field reads as 0.
    static std::optional<int32_t> durationOf(const std::wstring& text);

    platform::ui::CTreeCtrl& tree() { return _tree; }
    platform::ui::CListCtrl& list() { return _list; }
    // The entry index of each row.
    const std::vector<int32_t>& rowEntries() const { return _rowEntries; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Shows a row for each entry of a site or a favorite, in entry order.
    void showEntries();
    // False when the group is full.
    bool addTreeItem(platform::ui::HTREEITEM item);
    void onAdd();
    void onAddAll();
    void onRemove();
    void onRemoveAll();
    void move(bool up);
    void updateMoveButtons();

    SequenceGroup& _group;
    bool _adding;
    Mutex _lock;
    platform::ui::CEdit _name;
    platform::ui::CEdit _duration;
    platform::ui::CTreeCtrl _tree;
    platform::ui::CListCtrl _list;
    SequencePicker _picker;
    std::vector<int32_t> _rowEntries;
};

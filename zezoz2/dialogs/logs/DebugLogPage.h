#pragma once

#include <cstdint>

#include "uikit/AbstractTabPage.h"
#include "uikit/SortableListCtrl.h"

// The debug dialog's "Debug Log" page: the program's debug log, oldest first, read once when the page is
// made; a click on a column title sorts by it.
class DebugLogPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 227;
    static constexpr uint32_t kList = 3001;
    static constexpr int32_t kTimeWidth = 120;

    DebugLogPage();

    SortableListCtrl& list() { return _list; }

protected:
    bool onInitDialog() override;

private:
    void fill();
    void fitContentsColumn();

    SortableListCtrl _list;
};

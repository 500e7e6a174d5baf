#pragma once

#include <cstdint>

#include "basekit/BitMask.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

// The drop-down check list of cameras: "All" and CAM1 to CAMn in two columns. Every change of a camera's
// check box changes its bit of the selection and is told to the parent with WM_MOUSEMOVE (wParam 0); the
// parent reads the selection again. Losing activation hides it, as a drop-down list.
class CameraMaskSelector : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 222;
    static constexpr uint32_t kListId = 2403;
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kDropHeight = 155;

    CameraMaskSelector(uint32_t cameraCount, const BitMask<8>& selection, platform::ui::CWnd* parent);

    // Creates the hidden window.
    bool create();
    // Shows the list just below the anchor (the parent's camera button), as wide as it.
    void dropBelow(platform::ui::CWnd& anchor);

    const BitMask<8>& selection() const { return _selection; }
    platform::ui::CListCtrl& list() { return _list; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    void layOut();
    void onItemChanged(const platform::ui::NMLISTVIEW& change);

    uint32_t _cameraCount;
    BitMask<8> _selection;
    platform::ui::CWnd* _owner;
    platform::ui::CListCtrl _list;
};

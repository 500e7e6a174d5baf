#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowPos.h"
#include "zezoz2/CalendarSearchPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
namespace Layout = zezoz2::MainWindowLayout;

namespace {
// The calendar search panel's place in the theme.
constexpr int32_t kCalendarPanelLayout = 210;

CRect calendarPanelRect(CWnd& window, bool leftPanel, bool rightPanel) {
    const CRect client = window.getClientRect();
    return Layout::searchPanelRect(*OemIdentifier::getInstance()->getLnf(), kCalendarPanelLayout,
                                   CSize(client.width(), client.height()), Layout::Panels{leftPanel, rightPanel});
}
} // namespace

void Zezoz2Dlg::createSearchPanels() {
    const CRect place = calendarPanelRect(*this, _leftPanel, _rightPanel);
    _calendarPanel = std::make_unique<CalendarSearchPanel>();
    _calendarPanel->create(place.left, place.top, place.width(), place.height(), this,
                           CalendarSearchPanel::kControlId);
    _calendarPanel->showWindow(SW_HIDE);
    showPlayButtons(false);
}

void Zezoz2Dlg::placeSearchPanels() {
    if (_calendarPanel && _calendarPanel->getSafeHwnd()) {
        const CRect place = calendarPanelRect(*this, _leftPanel, _rightPanel);
        setWindowPos(*_calendarPanel, 0, place.left, place.top, place.width(), place.height(),
                     SWP_NOZORDER | SWP_NOREDRAW);
    }
}

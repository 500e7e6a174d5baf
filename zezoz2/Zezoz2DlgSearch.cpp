/*
 * Builds the three search panels hidden and later moves them when the main window's layout
 * changes. Both paths take their rectangles from searchPanelRect(), which combines the theme's
 * layout entry, the client size and the state of the two side panels, so a panel is created where
 * a later placing would put it. Showing and raising the panels is left to other methods of the
 * window.
 */
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowPos.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
namespace Layout = zezoz2::MainWindowLayout;

namespace {
// The places of the calendar, event and text-in search panels in the theme.
constexpr int32_t kCalendarPanelLayout = 210;
constexpr int32_t kEventPanelLayout = 211;
constexpr int32_t kTextInPanelLayout = 212;

CRect searchPanelRect(CWnd& window, int32_t layout, bool leftPanel, bool rightPanel) {
    const CRect client = window.getClientRect();
    return Layout::searchPanelRect(*OemIdentifier::getInstance()->getLnf(), layout,
                                   CSize(client.width(), client.height()), Layout::Panels{leftPanel, rightPanel});
}

void createHidden(SearchPanel& panel, const CRect& place, CWnd* parent, uint32_t id) {
    panel.create(place.left, place.top, place.width(), place.height(), parent, id);
    panel.showWindow(SW_HIDE);
}

// Skips a panel that is null or has no window yet, so placing may run before creation. The
// stacking order is kept, so a raised panel stays raised, and nothing is redrawn here, so
// repainting is up to the caller.
void place(SearchPanel* panel, const CRect& rect) {
    if (panel && panel->getSafeHwnd()) {
        setWindowPos(*panel, 0, rect.left, rect.top, rect.width(), rect.height(), SWP_NOZORDER | SWP_NOREDRAW);
    }
}
} // namespace

void Zezoz2Dlg::createSearchPanels() {
    _calendarPanel = std::make_unique<CalendarSearchPanel>();
    createHidden(*_calendarPanel, searchPanelRect(*this, kCalendarPanelLayout, _leftPanel, _rightPanel), this,
                 CalendarSearchPanel::kControlId);
    _eventPanel = std::make_unique<EventSearchPanel>();
    createHidden(*_eventPanel, searchPanelRect(*this, kEventPanelLayout, _leftPanel, _rightPanel), this,
                 EventSearchPanel::kControlId);
    _textInSearchPanel = std::make_unique<TextInSearchPanel>();
    createHidden(*_textInSearchPanel, searchPanelRect(*this, kTextInPanelLayout, _leftPanel, _rightPanel), this,
                 TextInSearchPanel::kControlId);
    // Starts in the stopped state: both play buttons are shown and the four fast and faster ones
    // are hidden.
    showPlayButtons(false);
}

void Zezoz2Dlg::placeSearchPanels() {
    place(_calendarPanel.get(), searchPanelRect(*this, kCalendarPanelLayout, _leftPanel, _rightPanel));
    place(_eventPanel.get(), searchPanelRect(*this, kEventPanelLayout, _leftPanel, _rightPanel));
    place(_textInSearchPanel.get(), searchPanelRect(*this, kTextInPanelLayout, _leftPanel, _rightPanel));
}

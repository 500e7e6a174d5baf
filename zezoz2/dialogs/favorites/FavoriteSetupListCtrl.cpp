/*
 * Shows a favorite's slots as rows and lets a click open a drop-down list over the site or camera
 * cell. A click stores the row in _row, the box is placed over the cell, and its selection notice
 * comes back through windowProc to be written to the favorite and the cell. Choosing a site leads
 * straight on to the camera box of the same row. Site records are read under the site container's
 * mutex. setupList has to run before anything else, as it creates the boxes and the rows.
 */
#include "zezoz2/dialogs/favorites/FavoriteSetupListCtrl.h"

#include <algorithm>

#include "appdata/Favorite.h"
#include "appdata/SiteContainer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"

using namespace platform::ui;
using platform::gfx::CPoint;
using platform::gfx::CRect;

namespace {
constexpr int32_t kNumberWidth = 30;
constexpr int32_t kSiteWidth = 270;
constexpr int32_t kListBorder = 1;
constexpr uint32_t kBoxStyle = WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_HSCROLL;

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

// "3.Lobby": the camera's number from 1 and its title.
std::wstring cameraText(const Site& site, int32_t channel) {
    return std::to_wstring(channel + 1) + L"." + wide(site.getCameraTitle(channel));
}

// Keeps a count outside 0 to Site::kCameras from reaching the loops: -1 becomes 0, and anything
// above the limit becomes the limit.
int32_t cameraCount(const Site& site) {
    return std::clamp(site.getCameraCount(), 0, Site::kCameras);
}
} // namespace

FavoriteSetupListCtrl::FavoriteSetupListCtrl(Favorite& favorite) : _favorite(favorite) {}

FavoriteSetupListCtrl::~FavoriteSetupListCtrl() = default;

bool FavoriteSetupListCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    if (!CListCtrl::create(style, rect, parent, id)) {
        return false;
    }
    setupList();
    return true;
}

void FavoriteSetupListCtrl::setupList() {
    setExtendedStyle(LVS_EX_GRIDLINES);
    // A list view keeps its first column left-aligned, so the right-aligned numbers stand in
    // column 1 and column 0 has no width. Cell indices therefore start at 1.
    insertColumn(0, L"", LVCFMT_LEFT, 0);
    insertColumn(kNumberColumn, L"", LVCFMT_RIGHT, kNumberWidth);
    insertColumn(kSiteColumn, languageText("IDS_SITE"), LVCFMT_LEFT, kSiteWidth);
    // The camera column takes what the border, a vertical scroll bar and the other two columns
    // leave. A list 600 wide with a scroll bar of 17 gives 600 - 2 - 17 - 302 = 279; a list too
    // narrow gives a negative rest, which becomes 0.
    const int32_t rest = getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() - (kNumberWidth + kSiteWidth + 2);
    insertColumn(kCameraColumn, languageText("IDS_CAMERA"), LVCFMT_LEFT, std::max(rest, 0));
    _siteBox.create(kBoxStyle | CBS_SORT, CRect(), this, kSiteBoxId);
    _cameraBox.create(kBoxStyle, CRect(), this, kCameraBoxId);
    _siteBox.showWindow(SW_HIDE);
    _cameraBox.showWindow(SW_HIDE);
    // The site box must exist by now, since its closed height sets the row height. The lower bound
    // of 1 avoids an image list with images of no size.
    const int32_t side = std::max(_siteBox.getWindowRect().height(), 1);
    _rowHeight = std::make_unique<platform::gfx::ImageList>(side, side, 0);
    setImageList(_rowHeight.get(), LVSIL_SMALL);
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        // The pointers from find lead to the container's own records, so the lock is held until
        // the last row has been filled.
        MutexLock lock(sites.mutex());
        for (int32_t row = 0; row < Favorite::kSlots; ++row) {
            insertItem(row, L"");
            setItemText(row, kNumberColumn, std::to_wstring(row + 1));
            const Site* site = sites.find(_favorite.getSlotSite(row));
            if (!site) {
                // Filling the list also writes to the favorite: a slot whose site is not found
                // gets camera 0, while its site id stays as it was.
                _favorite.setSlotCamera(row, 0);
                setItemText(row, kSiteColumn, languageText("IDS_NA"));
                setItemText(row, kCameraColumn, L"");
                continue;
            }
            const int32_t channel = FavoriteEditing::shownChannel(*site, _favorite.getSlotCamera(row));
            // The channel shown is written back, so the favorite and the row agree even if
            // shownChannel picked another one than was stored.
            _favorite.setSlotCamera(row, channel);
            setItemText(row, kSiteColumn, wide(site->getName()));
            setItemText(row, kCameraColumn, cameraCount(*site) > 0 ? cameraText(*site, channel) : L"");
        }
    }
    fillSiteCombo();
    _cameraBox.resetContent();
    // The boxes lie over cells and do not move with them, so a scroll by any route has to hide
    // them.
    onScrollChanged(*this, SB_VERT, [this] { hideBoxes(); });
    onScrollChanged(*this, SB_HORZ, [this] { hideBoxes(); });
}

// Keeps _siteIds in step with the box, entry for entry. The box sorts and addString returns where
// the text landed, so the id goes to the same place: adding "B" and then "A" returns 0 both times
// and gives the ids of A, B. The "no site" entry comes last through insertString, which ignores
// the sort order and so puts it at 0, moving the others up by one.
void FavoriteSetupListCtrl::fillSiteCombo() {
    _siteBox.resetContent();
    _siteIds.clear();
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        for (const auto& [id, site] : sites.records()) {
            const int entry = _siteBox.addString(wide(site->getName()));
            if (entry < 0) {
                // A text the box refused gets no id either, otherwise all later ids would be off
                // by one.
                continue;
            }
            _siteIds.insert(_siteIds.begin() + entry, id);
        }
    }
    _siteBox.insertString(0, languageText("IDS_NA"));
    _siteIds.insert(_siteIds.begin(), UniqueID());
}

void FavoriteSetupListCtrl::placeBox(CComboBox& box, int32_t row, int32_t column) {
    const CRect cell = getSubItemRect(row, column);
    box.moveWindow(CRect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1));
    box.showWindow(SW_SHOW);
    box.setFocus();
}

void FavoriteSetupListCtrl::showSiteCombo(int32_t row) {
    // Scrolling has to come before placeBox reads the cell's rectangle, or the box would end up
    // where the cell used to be.
    ensureVisible(row, false);
    const std::wstring text = getItemText(row, kSiteColumn);
    // From entry 1 to the end, then entry 0.
    if (_siteBox.selectString(0, text) == CB_ERR) {
        _siteBox.setCurSel(-1);
    }
    placeBox(_siteBox, row, kSiteColumn);
}

// Rebuilds the camera box from the row's site, one entry per channel in order, so that an entry's
// index is the channel itself. A row whose site is not found opens no box. A stored channel beyond
// the site's cameras is set to 0 in the favorite first, so that the selection below fits the list.
void FavoriteSetupListCtrl::showCameraCombo(int32_t row) {
    ensureVisible(row, false);
    bool found = false;
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (const Site* site = sites.find(_favorite.getSlotSite(row))) {
            found = true;
            _cameraBox.resetContent();
            for (int32_t channel = 0; channel < cameraCount(*site); ++channel) {
                _cameraBox.addString(cameraText(*site, channel));
            }
            if (_favorite.getSlotCamera(row) >= cameraCount(*site)) {
                _favorite.setSlotCamera(row, 0);
            }
        }
    }
    if (!found) {
        return;
    }
    _cameraBox.setCurSel(_favorite.getSlotCamera(row));
    placeBox(_cameraBox, row, kCameraColumn);
    // After a new site was chosen the cell is empty, and the slot's present camera is shown here
    // without waiting for a choice in the box.
    if (getItemText(row, kCameraColumn).empty()) {
        setItemText(row, kCameraColumn, _cameraBox.getWindowText());
    }
}

void FavoriteSetupListCtrl::hideBoxes() {
    if (_siteBox.isWindowVisible()) {
        _siteBox.showWindow(SW_HIDE);
    }
    if (_cameraBox.isWindowVisible()) {
        _cameraBox.showWindow(SW_HIDE);
    }
}

// Stores the chosen site and then opens the camera box for the same row. The camera cell is
// cleared first, because showCameraCombo fills an empty cell only; if the new id finds no site, it
// returns early and the cell stays empty.
void FavoriteSetupListCtrl::onSiteSelected() {
    const int entry = _siteBox.getCurSel();
    const std::wstring text = entry >= 0 ? _siteBox.getLBText(entry) : std::wstring();
    _siteBox.showWindow(SW_HIDE);
    // Nothing is written without a selected entry, a clicked row and an id for the entry.
    if (entry < 0 || _row < 0 || static_cast<size_t>(entry) >= _siteIds.size()) {
        return;
    }
    _favorite.setSlotSite(_row, _siteIds[static_cast<size_t>(entry)]);
    setItemText(_row, kSiteColumn, text);
    // The cell shows the camera the slot now names of the new site; no site, no camera.
    setItemText(_row, kCameraColumn, L"");
    showCameraCombo(_row);
}

void FavoriteSetupListCtrl::onCameraSelected() {
    const int entry = _cameraBox.getCurSel();
    const std::wstring text = entry >= 0 ? _cameraBox.getLBText(entry) : std::wstring();
    _cameraBox.showWindow(SW_HIDE);
    if (entry < 0 || _row < 0) {
        return;
    }
    // The entry can be stored as the channel because the box was filled in channel order:
    // "3.Lobby" is entry 2 and channel 2.
    _favorite.setSlotCamera(_row, entry);
    setItemText(_row, kCameraColumn, text);
}

bool FavoriteSetupListCtrl::onLeftButtonDown(CPoint point) {
    int column = 0;
    const int row = subItemHitTest(point, column);
    if (row < 0) {
        return false;
    }
    // The boxes' notices do not say which row they belong to, so the row is kept here for
    // onSiteSelected and onCameraSelected. A click on another column returns false and goes on to
    // the list's own handling.
    _row = row;
    if (column == kSiteColumn) {
        showSiteCombo(row);
        return true;
    }
    if (column == kCameraColumn) {
        showCameraCombo(row);
        return true;
    }
    return false;
}

LRESULT FavoriteSetupListCtrl::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // The two halves of lParam are signed: 0xFFFF must become -1, not 65535, for a point left
        // of or above the client area.
        if (onLeftButtonDown(CPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)))) {
            return 0;
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // Drawing is off while the boxes vanish and the rows move, so the steps are not painted
        // one by one; the whole list is then repainted once.
        setRedraw(false);
        hideBoxes();
        scrollView(*this, message, wParam);
        setRedraw(true);
        invalidate(true);
        return 0;
    }
    case WM_COMMAND: {
        const uint32_t id = wParam & 0xFFFF;
        const uint32_t code = (wParam >> 16) & 0xFFFF;
        if (id == kSiteBoxId || id == kCameraBoxId) {
            if (code == CBN_SELCHANGE) {
                id == kSiteBoxId ? onSiteSelected() : onCameraSelected();
            } else if (code == CBN_KILLFOCUS) {
                // A notice posted before the box was opened again leaves it open.
                CComboBox& box = id == kSiteBoxId ? _siteBox : _cameraBox;
                if (CWnd::getFocus() != &box) {
                    box.showWindow(SW_HIDE);
                }
            }
            return 0;
        }
        break;
    }
    default: break;
    }
    return CListCtrl::windowProc(message, wParam, lParam);
}

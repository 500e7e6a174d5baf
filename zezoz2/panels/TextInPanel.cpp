/*
 * Shows incoming text lines in a list below the site heading, with dashes around each transaction.
 * A line enters through addLine, which drops it, queues it or makes room for it; addEntry then
 * inserts it with its separators and scrolls. The _follow flag ties this together: selecting a row
 * clears it, and clicking with nothing selected, or losing the selected row, sets it again. Queued
 * lines go in when following resumes through a click or releaseSelection. The window procedure
 * handles painting, resizing and the delayed enabling, and leaves the list alone until create has
 * finished.
 */
#include "zezoz2/panels/TextInPanel.h"

#include <cwchar>

#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/SidePanelLook.h"
#include "zezoz2/dialogs/sites/TreeLook.h"

using namespace platform::ui;
namespace Look = zezoz2::SidePanelLook;

namespace {
// The short row of dashes goes with the narrow column, the long one with the widened column.
const std::wstring kShortSeparator(51, L'-');
const std::wstring kLongSeparator(95, L'-');
constexpr const wchar_t* kPhysicalDrive = L"\\\\.\\PHYSICALDRIVE";
constexpr const wchar_t* kDevice = L"/dev/";

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

} // namespace

TextInPanel::TextInPanel() : _separator(kShortSeparator) {}

TextInPanel::~TextInPanel() = default;

int32_t TextInPanel::narrowColumn() const {
    // Leaves room for the vertical scroll bar, so that its appearance does not make the column
    // wider than the visible area.
    return kColumnWidth - systemScrollBarWidth();
}

void TextInPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent) {
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 CRect(x, y, x + width, y + height), parent, kControlId);
    LnfAttributes attributes;
    const int32_t colours[] = {221, 222, 223, 224, 221, 226};
    for (int32_t key = 0; key < 6; ++key) {
        attributes.colors[key] = theme().getColor(colours[key]);
    }
    attributes.fonts[6] = FontFactory::getInstance()->getFont(0);
    const LnfAttributes vertical = zezoz2::TreeLook::verticalBar();
    const LnfAttributes horizontal = zezoz2::TreeLook::horizontalBar();
    _list.create(10, 146, kColumnWidth, kListHeight, this, kListId, false, attributes, nullptr, &vertical, &horizontal);
    _list.insertColumn(0, L"", LVCFMT_LEFT, narrowColumn());
    clearSiteInfo();
    // Set last: size and paint messages that arrive during creation must not touch the list before
    // it exists.
    _created = true;
}

void TextInPanel::setSiteInfo(const LiveSiteInfo& info) {
    _info = info;
    invalidate(false);
}

void TextInPanel::clearSiteInfo() {
    _info.clear();
    _list.deleteAllItems();
    _inserted = 0;
    invalidate(false);
}

void TextInPanel::clear() {
    _list.deleteAllItems();
    _inserted = 0;
    _jump = false;
    _follow = true;
    _separator = kShortSeparator;
    _list.setColumnWidth(0, narrowColumn());
}

void TextInPanel::setNewestAtBottom(bool atBottom) {
    // Rows already shown stand in the other order, so a change empties the list instead of mixing
    // the two.
    if (atBottom != _newestAtBottom) {
        _list.deleteAllItems();
        _newestAtBottom = atBottom;
        _inserted = 0;
    }
    _follow = true;
}

void TextInPanel::addLine(const std::wstring& text, bool start, bool end) {
    // While holding, lines are dropped, not queued, unless a jump is under way. The jump flag ends
    // with the first line that arrives after the hold.
    if (_hold && !_jump) {
        return;
    }
    if (!_hold) {
        _jump = false;
    }
    // A text of 31 characters still fits the narrow column; one of 32 widens it to 490 and
    // switches to the long separator. Both stay until clear, and separators already inserted keep
    // their length.
    if (text.size() > kLongLine) {
        _list.setColumnWidth(0, kWideColumn);
        _separator = kLongSeparator;
    }
    if (_list.getSelectedCount() > 0) {
        releaseSelection();
    }
    // With the list full, adding at the bottom would mean deleting from the top and moving the
    // selected row, so the line waits. Below 1000 rows it is added at once, just without
    // scrolling.
    if (!_follow && _newestAtBottom && _list.getItemCount() >= kMaxRows) {
        _queue.push_back({text, start, end});
        return;
    }
    while (_list.getItemCount() >= kMaxRows) {
        // The oldest row goes: row 0 when the newest is at the bottom, the last row otherwise. If
        // it was the selected one, nothing holds the view any more and following resumes.
        _list.deleteItem(_newestAtBottom ? 0 : _list.getItemCount() - 1);
        if (_list.getSelectedCount() == 0) {
            _follow = true;
        }
    }
    addEntry({text, start, end});
}

void TextInPanel::insertRow(const std::wstring& text) {
    if (_newestAtBottom) {
        // Trimming deletes rows without lowering _inserted, so the smaller value is taken: with
        // _inserted at 1000 and 999 rows left, the row goes in at 999, the end of the list.
        _list.insertItem(std::min(_inserted, _list.getItemCount()), text);
        ++_inserted;
    } else {
        _list.insertItem(0, text);
    }
}

void TextInPanel::addEntry(const QueuedLine& line) {
    // A transaction reads separator, its lines, separator from top to bottom in both orders: with the
    // newest line at the top its first line is inserted above the separator that closes it below.
    if (line.start) {
        insertRow(_separator);
        if (!_newestAtBottom) {
            scroll();
        }
    }
    insertRow(line.text);
    if (!_newestAtBottom) {
        scroll();
    }
    if (line.end) {
        insertRow(_separator);
        if (!_newestAtBottom) {
            scroll();
        }
    }
    if (_follow) {
        scroll();
    }
}

void TextInPanel::scroll() {
    if (_follow) {
        scrollView(_list, WM_VSCROLL, _newestAtBottom ? SB_BOTTOM : SB_TOP);
    } else if (!_newestAtBottom) {
        // A row inserted at the top pushes the others down by one, so moving the view one line
        // down keeps the same rows in sight. This is why addEntry scrolls after each inserted row
        // in this order.
        scrollView(_list, WM_VSCROLL, SB_LINEDOWN);
    }
}

void TextInPanel::releaseSelection() {
    const int32_t selected = _list.getSelectedIndex();
    // The selection holds until the queue is longer than the selected row's index. Row 3 stays
    // with three lines waiting; with four, the deletion below reaches it and it is given up.
    if (selected < 0 || static_cast<size_t>(selected) >= _queue.size()) {
        return;
    }
    for (size_t i = 0; i < _queue.size() && _list.getItemCount() > 0; ++i) {
        _list.deleteItem(0);
    }
    _inserted = std::min(_inserted, _list.getItemCount());
    // The row that was selected is gone: nothing stays marked.
    for (int32_t row = _list.getNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.getNextItem(-1, LVNI_SELECTED)) {
        _list.setItemState(row, 0, LVIS_SELECTED);
    }
    _follow = true;
    addQueued();
}

void TextInPanel::addQueued() {
    std::deque<QueuedLine> waiting;
    // Swapping first leaves the queue empty before any row is inserted. The lines go straight to
    // addEntry, past the hold and queue checks that they have already been through.
    waiting.swap(_queue);
    for (const QueuedLine& line : waiting) {
        addEntry(line);
    }
}

void TextInPanel::onListClick() {
    if (_list.getSelectedCount() > 0) {
        _follow = false;
        return;
    }
    _follow = true;
    addQueued();
}

void TextInPanel::requestEnabled(bool enabled) {
    // A later request before the timer fires overwrites this one, so only the last state is
    // applied.
    _requestedEnabled = enabled;
    setTimer(kEnableTimer, 1);
}

std::wstring TextInPanel::shownAddress(const std::wstring& address) {
    // Finding the prefix at position 0 is a starts-with test. "\\.\PHYSICALDRIVE2" becomes "Disk
    // 2" and "/dev/sdb" becomes "Disk sdb"; a prefix with nothing usable after it is shown as it
    // is.
    if (address.rfind(kPhysicalDrive, 0) == 0) {
        int number = 0;
        if (std::swscanf(address.c_str() + std::wcslen(kPhysicalDrive), L"%d", &number) == 1) {
            return L"Disk " + std::to_wstring(number);
        }
    }
    if (address.rfind(kDevice, 0) == 0 && address.size() > std::wcslen(kDevice)) {
        return L"Disk " + address.substr(std::wcslen(kDevice));
    }
    return address;
}

void TextInPanel::paint(CDC* dc) {
    Look::paintBackground(*dc, getClientRect());
    Look::paintInfoLines(*dc, {"IDS_SITE", "IDS_ADDRESS", "IDS_DESCRIPTION", "IDS_CAMERA"},
                         {_info.siteName, shownAddress(_info.address), _info.description, _info.cameraTitle});
}

LRESULT TextInPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        if (_created) {
            _list.invalidate(false);
        }
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (wParam == kEnableTimer) {
            killTimer(kEnableTimer);
            const bool before = isWindowEnabled();
            enableWindow(_requestedEnabled);
            // Setting the state it already has brings no WM_ENABLE, so the repaint is requested
            // here.
            if (before == _requestedEnabled) {
                invalidate(false);
            }
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == _list.getSafeHwnd() && header->code == NM_CLICK) {
            onListClick();
            return 0;
        }
        break;
    }
    case WM_SIZE: {
        const LRESULT result = PaintableWnd::windowProc(message, wParam, lParam);
        if (_created) {
            // The list takes up the whole difference from the layout's height: a panel 50 pixels
            // taller gives a list of 386 instead of 336.
            const int32_t grown = getClientRect().height() - theme().getLayout(4).height;
            const CRect place = childRect(_list);
            _list.moveWindow(CRect(CPoint(place.left, place.top), CSize(kColumnWidth, kListHeight + grown)));
        }
        return result;
    }
    case WM_ENABLE: return onEnable(wParam, lParam);
    case WM_DESTROY:
        _list.destroyWindow();
        break;
    default: break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}

/*
 * Carries the shared part of search panels that choose a day in a drop box and list the results
 * beside it. The controls are made by createDates(), createResults() and createButtons(), and
 * windowProc() turns their messages into calls such as onDateChanged() and onResultSelected().
 * Each result row can hold a COM reference, taken over by addResult() and given back by
 * emptyResults(), which must therefore run before the list is destroyed. The drop box and the
 * buttons are owned by smart pointers, with raw copies in _children for painting.
 */
#include "zezoz2/panels/search/DaySearchPanel.h"

#include <stdexcept>

#include "basekit/CalendarFormat.h"

#include "appdata/SetupKeys.h"
#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"

using namespace platform::ui;
using platform::gfx::ARGB;

namespace {
constexpr int32_t kLineEnd = 340;
// Only the corner and the width are used, so the height is 0.
const CRect kDatesPlace(CPoint(120, 52), CSize(136, 0));
// The width is just a starting value; placeResults() works it out anew from the client width.
const CRect kResultsPlace(CPoint(504, 24), CSize(216, 224));
constexpr int32_t kResultsTitleX = 362;

const Lnf* theme() {
    return OemIdentifier::getInstance()->getLnf();
}

const Font* languageFont() {
    return FontFactory::getInstance()->getFont(0);
}
} // namespace

namespace DaySearchLook {
ARGB color(int32_t id) {
    return theme() ? theme()->getColor(id) : 0xFF000000;
}

const Bitmap* image(int32_t id) {
    return theme() ? theme()->getImage(id) : nullptr;
}

LnfAttributes listLook() {
    LnfAttributes look;
    const int32_t colours[] = {221, 222, 223, 224, 221, 226};
    for (int32_t key = 0; key < 6; ++key) {
        look.colors[key] = color(colours[key]);
    }
    look.fonts[6] = languageFont();
    return look;
}

LnfAttributes barLook() {
    LnfAttributes bar;
    int32_t key = 0;
    // The ids are not in numeric order, because the position decides the key: 1105 goes to key 1
    // and 1101 only to key 9.
    for (int32_t id : {1100, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1112, 1101, 1102, 1103, 1104}) {
        bar.stateImages[key++] = image(id);
    }
    return bar;
}
} // namespace DaySearchLook

using namespace DaySearchLook;

// The control ids are only stored here; they let the shared code find controls whose numbers
// differ between panels.
DaySearchPanel::DaySearchPanel(const wchar_t* title, std::vector<Label> labels, uint32_t resultsId, uint32_t reloadId,
                               uint32_t previousId, uint32_t nextId)
    : _title(title), _labels(std::move(labels)), _resultsId(resultsId), _reloadId(reloadId), _previousId(previousId),
      _nextId(nextId) {
    _previewRect = CRect(CPoint(361, 24), CSize(144, 108));
}

DaySearchPanel::~DaySearchPanel() {
    destroyChildren();
}

void DaySearchPanel::createDates() {
    DialogTemplate dropList;
    dropList.rect = CRect(0, 0, 136, 100);
    dropList.style = WS_POPUP;
    // The template is registered first because the drop box is given only its id.
    DialogTemplates::add(kDropListTemplate, dropList);
    LnfAttributes box;
    for (int32_t key = 0; key < 3; ++key) {
        box.colors[key] = color(218 + key);
    }
    for (int32_t state = 0; state < 4; ++state) {
        // Images 1127 to 1130 go to keys 3 to 6, after the three colour keys and before the font
        // at 7.
        box.stateImages[3 + state] = image(1127 + state);
    }
    box.fonts[7] = languageFont();
    _dates = std::make_unique<DropBox>();
    _dates->create(kDatesPlace.left, kDatesPlace.top, kDatesPlace.width(), this, kDatesId, kDropListTemplate, box,
                   listLook(), barLook());
    _children.push_back(_dates.get());
}

// Unlike the drop box and the buttons, the list is not added to _children here, so paint() does
// not draw it through that list. The column must exist before placeResults() sets its width.
void DaySearchPanel::createResults(bool icons) {
    const LnfAttributes bar = barLook();
    _results = std::make_unique<ListBox>();
    _results->create(kResultsPlace.left, kResultsPlace.top, kResultsPlace.width(), kResultsPlace.height(), this,
                     _resultsId, false, listLook(), nullptr, &bar, nullptr);
    if (icons && theme()) {
        _results->setImageList(theme()->getImageList(1), LVSIL_SMALL);
    }
    _results->insertColumn(0, L"", LVCFMT_LEFT, kResultsPlace.width());
    placeResults(getClientRect().width());
}

// A panel 800 wide gives a list of 296, and a scroll track of 16 leaves 280 for the column, so
// texts do not run under the bar. Both widths stop at 0 when the panel is narrower than the list's
// left edge.
void DaySearchPanel::placeResults(int32_t width) {
    const int32_t listWidth = std::max(width - kResultsPlace.left, 0);
    _results->moveWindow(CRect(kResultsPlace.topLeft(), CSize(listWidth, kResultsPlace.height())), false);
    const Bitmap* track = image(1100);
    _results->setColumnWidth(0, std::max(listWidth - (track ? track->getWidth() : 0), 0));
}

void DaySearchPanel::createButtons(const std::vector<ButtonPlace>& places) {
    for (const ButtonPlace& place : places) {
        LnfAttributes look;
        for (int32_t state = 0; state < 4; ++state) {
            look.stateImages[state] = image(place.image + state);
        }
        auto button = std::make_unique<ImageButton>();
        button->create(place.x, place.y, this, place.id, look);
        // The raw pointer stays valid after the move, since moving a unique_ptr does not move the
        // button itself.
        _children.push_back(button.get());
        _buttons.push_back(std::move(button));
    }
}

// Throws for an unknown id, so enableSearch(), showPaging() and updateToolTips() need
// createButtons() to have made their buttons first.
ImageButton& DaySearchPanel::button(uint32_t id) const {
    for (const auto& button : _buttons) {
        if (button->getDlgCtrlID() == id) {
            return *button;
        }
    }
    throw std::out_of_range("no such button");
}

void DaySearchPanel::updateToolTips() {
    const std::pair<uint32_t, const char*> tips[] = {
        {_reloadId, "IDS_RELOAD"}, {_previousId, "IDS_PREVIOUS_RESULTS"}, {_nextId, "IDS_NEXT_RESULTS"}};
    for (const auto& [id, key] : tips) {
        _toolTip->delTool(&button(id));
        _toolTip->addTool(&button(id), languageText(key));
    }
}

void DaySearchPanel::onSetupChanged(int32_t groups) {
    // Without the check for buttons, a language change before they are created would make button()
    // throw.
    if ((groups & kSetupGroupLanguage) && _toolTip && !_buttons.empty()) {
        updateToolTips();
        invalidate(false);
    }
}

void DaySearchPanel::enableSearch() {
    button(_reloadId).enableWindow(true);
}

Date DaySearchPanel::selectedDate() const {
    if (!_dates || _dates->getCurrentIndex() < 0) {
        return Date();
    }
    // Undoes the packing of the date word stored by setDates(): the year lies above bit 16, the
    // month in the next byte and the day in the lowest. 0x07E8070F gives 2024, 7 and 15.
    const auto word = static_cast<uint32_t>(_dates->getCurrentData());
    return Date(static_cast<int32_t>(word >> 16), static_cast<int32_t>((word >> 8) & 0xFF),
                static_cast<int32_t>(word & 0xFF));
}

Date& DaySearchPanel::getSelectedDate(Date& out) {
    out = selectedDate();
    return out;
}

// The time of the selected result wins. When there is no result, or no time can be read from it,
// the chosen day with a default Time is returned instead.
DateTime& DaySearchPanel::getSelectedDateTime(DateTime& out) {
    IDispatch* info = _results ? resultInfo(_results->getSelectedIndex()) : nullptr;
    if (MainWindowUtilities::dateTimeProperty(info, kInfoTime, out)) {
        return out;
    }
    Date date;
    out = DateTime(getSelectedDate(date), Time());
    return out;
}

// An empty set goes to clearResults() and leaves _needsRequest to it. Otherwise the box is
// refilled in the order of the set and the last entry is selected: three dates fill rows 0 to 2
// and row 2 is chosen.
void DaySearchPanel::setDates(const std::set<Date>& dates) {
    if (dates.empty()) {
        clearResults(true);
        return;
    }
    emptyDates();
    _dates->enableWindow(true);
    const AppConstants* constants = AppConstants::getInstance();
    const char* format = constants->getDateFormat(constants->getDateFormatId());
    int32_t row = 0;
    for (const Date& date : dates) {
        _dates->addItem(row++, platform::sys::ansiToWide(formatDate(format, date)), date.getWord());
    }
    _dates->select(row - 1);
    _needsRequest = false;
}

void DaySearchPanel::emptyDates() {
    if (_dates && _dates->getList()) {
        _dates->getList()->deleteAllItems();
        // The current entry is cleared too, so that selectedDate() does not rely on a row that is
        // gone.
        _dates->clearCurrent();
    }
}

// Returns a borrowed pointer: the row keeps its reference, so callers must not release it. Row -1,
// meaning no selection, gives null.
IDispatch* DaySearchPanel::resultInfo(int32_t row) const {
    if (!_results || row < 0 || row >= _results->getItemCount()) {
        return nullptr;
    }
    return reinterpret_cast<IDispatch*>(_results->getItemData(row));
}

// The pointers are gathered first, because the row data is gone once the items are deleted. They
// are released only after the deletion, so no row ever refers to an object that has been given up.
void DaySearchPanel::emptyResults() {
    if (!_results) {
        return;
    }
    std::vector<IDispatch*> held;
    for (int32_t row = 0; row < _results->getItemCount(); ++row) {
        held.push_back(resultInfo(row));
    }
    _lastSelected = -1;
    _results->deleteAllItems();
    // Deleting rows can raise change notices, and takeNewSelection() then overwrites the value set
    // above, so it is reset once more.
    _lastSelected = -1;
    for (IDispatch* info : held) {
        if (info) {
            info->Release();
        }
    }
}

// Takes over the caller's reference to info, which may be null. If the row cannot be inserted, the
// reference is released at once, as no row would do it later.
void DaySearchPanel::addResult(const std::wstring& text, int32_t icon, IDispatch* info) {
    const int32_t row = _results->insertItem(_results->getItemCount(), text, icon);
    if (row < 0) {
        if (info) {
            info->Release();
        }
        return;
    }
    _results->setItemData(row, reinterpret_cast<uintptr_t>(info));
}

void DaySearchPanel::showPaging(bool enablePrevious, bool enableNext) {
    button(_previousId).enableWindow(enablePrevious);
    button(_nextId).enableWindow(enableNext);
}

// Remembers the selection even when it is not new. The sequence 2, 2, -1, 2 gives true, false,
// false, true: losing the selection makes the same row count as new again.
bool DaySearchPanel::takeNewSelection() {
    const int32_t selected = _results->getSelectedIndex();
    const bool fresh = selected >= 0 && selected != _lastSelected;
    _lastSelected = selected;
    return fresh;
}

void DaySearchPanel::paint(CDC* dc) {
    const CRect client = getClientRect();
    const Bitmap* left = image(2200);
    const Bitmap* middle = image(2201);
    const Bitmap* right = image(2202);
    const int32_t h = left ? left->getHeight() : 0;
    const int32_t leftWidth = left ? left->getWidth() : 0;
    const int32_t rightWidth = right ? right->getWidth() : 0;
    drawStateImage(*dc, left, CRect(CPoint(0, 0), CSize(leftWidth, h)));
    drawStateImage(*dc, middle, CRect(CPoint(leftWidth, 0), CSize(client.width() - leftWidth - rightWidth, h)));
    drawStateImage(*dc, right, CRect(CPoint(client.width() - rightWidth, 0), CSize(rightWidth, h)));
    paintTexts(*dc);
    // Drawn after the background and texts but before the children, which therefore lie on top.
    paintPanel(*dc);
    for (PaintableWnd* child : _children) {
        if (child->isWindowVisible()) {
            paintChild(*dc, child);
        }
    }
}

void DaySearchPanel::paintTexts(CDC& dc) {
    const Font* font = languageFont();
    const CRect client = getClientRect();
    drawControlText(dc, _title, CRect(CPoint(1, 3), CSize(357, 20)), color(191), font, 1, 1);
    drawControlText(dc, L"SEARCH RESULTS",
                    CRect(CPoint(kResultsTitleX, 3), CSize(client.width() - kResultsTitleX, 20)), color(191), font, 1,
                    1);
    const ARGB dots = color(194);
    for (const Label& label : _labels) {
        const std::wstring& text = languageText(label.key);
        if (font) {
            // The font must be selected before measuring, since textExtent() uses the one
            // currently set in the device context.
            dc.selectFont(*font);
        }
        const int32_t end = 18 + dc.textExtent(text).cx;
        drawControlText(dc, text, CRect(CPoint(18, label.y - 10), CSize(kLineEnd - 18, 20)), color(193), font, 0, 1);
        // A dotted line leads from the label to x 340, one pixel in every two: a text 50 wide ends
        // at 68, so the dots run from 69 to 339.
        for (int32_t x = end + 1; x < kLineEnd; x += 2) {
            dc.fillRect(CRect(CPoint(x, label.y), CSize(1, 1)), dots);
        }
    }
}

// Does not release the references held by the result rows, so emptyResults() has to come first, as
// it does in WM_DESTROY.
void DaySearchPanel::destroyChildren() {
    for (auto& button : _buttons) {
        if (button->getSafeHwnd()) {
            button->destroyWindow();
        }
    }
    _buttons.clear();
    if (_dates && _dates->getSafeHwnd()) {
        _dates->destroyWindow();
    }
    _dates.reset();
    if (_results && _results->getSafeHwnd()) {
        _results->destroyWindow();
    }
    _results.reset();
    // The preview is not destroyed here, so its entry stays while the pointers to the destroyed
    // controls go.
    std::erase_if(_children, [this](PaintableWnd* child) { return child != _preview.get(); });
}

LRESULT DaySearchPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_COMMAND: {
        const uint32_t id = loWord(wParam);
        // Closing is handled here for all panels; hideCode() goes along as the message's first
        // parameter. Other commands are passed to onCommand() with their notification code.
        if (id == kClose) {
            postMessage(getParent()->handle(), kHideMessage, hideCode(), 0);
        } else {
            onCommand(id, hiWord(wParam));
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kDatesId && header->code == DropBox::kChangeCode) {
            onDateChanged();
            return 0;
        }
        if (header->idFrom == _resultsId && header->code == ListBox::kChangeCode && _results) {
            // Repeated notices for the same row stop here, so onResultSelected() runs once per new
            // selection.
            if (takeNewSelection()) {
                onResultSelected();
            }
            return 0;
        }
        // Unlike the two cases above, other notices also go on to the base afterwards.
        onControlNotify(*header);
        break;
    }
    case WM_SIZE:
        if (_results && _results->getSafeHwnd()) {
            placeResults(loWord(lParam));
        }
        break;
    case WM_DESTROY:
        // The rows' references go with the results; nothing is redrawn while the window closes.
        emptyResults();
        _needsRequest = true;
        destroyChildren();
        break;
    default:
        break;
    }
    return SearchPanel::windowProc(message, wParam, lParam);
}

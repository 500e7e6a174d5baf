/*
 * Runs the text-in search form: a day, a short list of texts and the rows found. The text box
 * feeds the list through addText, removeText takes a text out, and both then work out the button
 * states anew. It searches nothing itself: the search, paging and reload buttons and a chosen row
 * become notifications to the parent, while searchTexts gives the texts out and showResults takes
 * the rows in. create must run before these operations, since they use the controls it makes.
 */
#include "zezoz2/panels/search/TextInSearchPanel.h"

#include "basekit/CalendarFormat.h"
#include "lnf/FontFactory.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "uikit/AppConstants.h"

using namespace platform::ui;
using namespace DaySearchLook;

namespace {
const CRect kTextBoxPlace(CPoint(37, 98), CSize(233, 18));
const CRect kTextListPlace(CPoint(36, 124), CSize(235, 138));
constexpr int32_t kTextColumn = 230;
} // namespace

TextInSearchPanel::TextInSearchPanel()
    : DaySearchPanel(L"TEXT-IN SEARCH", {{"IDS_DATE", 38}, {"IDS_SEARCH_TEXT", 83}}, kResultsId, kReloadButton,
                     kPreviousButton, kNextButton) {}

TextInSearchPanel::~TextInSearchPanel() {
    // Each row owns a reference to an info object, so the rows go before the controls do.
    emptyResults();
    for (CWnd* control : std::initializer_list<CWnd*>{_textBox.get(), _textList.get()}) {
        // A control is null when create never ran and has no handle once its window is gone; both
        // cases are skipped.
        if (control && control->getSafeHwnd()) {
            control->destroyWindow();
        }
    }
}

void TextInSearchPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) {
    SearchPanel::create(x, y, width, height, parent, id);
    createDates();
    LnfAttributes box;
    for (int32_t key = 0; key < 3; ++key) {
        box.colors[key] = color(231 + key);
    }
    box.fonts[3] = FontFactory::getInstance()->getFont(0);
    _textBox = std::make_unique<TextBox>();
    _textBox->create(kTextBoxPlace.left, kTextBoxPlace.top, kTextBoxPlace.width(), kTextBoxPlace.height(), this,
                     kTextBoxId, box);
    _textBox->limitText(kMaxTextLength);
    const LnfAttributes bar = barLook();
    _textList = std::make_unique<ListBox>();
    _textList->create(kTextListPlace.left, kTextListPlace.top, kTextListPlace.width(), kTextListPlace.height(), this,
                      kTextListId, false, listLook(), nullptr, &bar, nullptr);
    _textList->insertColumn(0, L"", LVCFMT_LEFT, kTextColumn);
    createResults(false);
    createButtons({{kClose, 2000, 1, 3},
                   {kReloadButton, 2207, 282, 52},
                   {kAddButton, 2304, 282, 97},
                   {kRemoveButton, 2308, 282, 123},
                   {kSearchButton, 2312, 282, 243},
                   {kPreviousButton, 2008, 577, 248},
                   {kNextButton, 2004, 620, 248}});
    // Needs the buttons, so it comes after createButtons; the clearResults that follows turns Add
    // and Search off whatever was set here.
    applyEnablingRules();
    clearResults(false);
    updateToolTips();
}

void TextInSearchPanel::clearResults(bool enableRequest) {
    emptyDates();
    clearPreview();
    emptyResults();
    // Search stays off until enableSearchButton finds both a day and a text. Remove is left alone,
    // because the search texts outlive a clear.
    for (uint32_t id : {kAddButton, kSearchButton, kPreviousButton, kNextButton}) {
        button(id).enableWindow(false);
    }
    button(kReloadButton).enableWindow(enableRequest);
    // With false the panel stays marked as needing a request; with true the mark goes and Reload
    // can be pressed instead.
    _needsRequest = !enableRequest;
}

std::wstring TextInSearchPanel::rowText(const TextInListItem& item) {
    const AppConstants* constants = AppConstants::getInstance();
    return platform::sys::ansiToWide(formatTime(constants->getTimeFormat(constants->getTimeFormatId()),
                                                item.time.getTime())) +
           L"  " + item.text;
}

void TextInSearchPanel::showResults(std::vector<TextInListItem> items, bool enablePrevious, bool enableNext) {
    emptyResults();
    for (TextInListItem& item : items) {
        // detach gives the reference away without releasing it, so the item's end does not drop
        // the object the row now holds.
        addResult(rowText(item), -1, item.info.detach());
    }
    showPaging(enablePrevious, enableNext);
}

std::vector<std::wstring> TextInSearchPanel::searchTexts() const {
    std::vector<std::wstring> texts;
    for (int32_t row = 0; row < _textList->getItemCount(); ++row) {
        texts.push_back(_textList->getItemText(row, 0));
    }
    return texts;
}

void TextInSearchPanel::applyEnablingRules() {
    const int32_t count = _textList->getItemCount();
    // With four texts a fifth can still be typed and added; at five both the box and Add are
    // disabled until one is removed.
    _textBox->enableWindow(count < kMaxTexts);
    button(kAddButton).enableWindow(!_textBox->getWindowText().empty() && count <= kMaxTexts - 1);
    button(kRemoveButton).enableWindow(_textList->getSelectedIndex() >= 0);
    enableSearchButton();
}

void TextInSearchPanel::enableSearchButton() {
    button(kSearchButton)
        .enableWindow(selectedDate().getWord() != Date::kInvalidWord && _textList->getItemCount() > 0);
}

void TextInSearchPanel::addText() {
    const std::wstring text = _textBox->getWindowText();
    // Tested again here because the change handler enables Add by the box's text alone, without
    // looking at the count.
    if (text.empty() || _textList->getItemCount() >= kMaxTexts) {
        return;
    }
    _textList->insertItem(_textList->getItemCount(), text);
    _textBox->setWindowText(L"");
    // Comes after the box is emptied, so that Add is judged by the empty box and goes off.
    applyEnablingRules();
}

void TextInSearchPanel::removeText() {
    const int32_t row = _textList->getSelectedIndex();
    if (row >= 0) {
        _textList->deleteItem(row);
        // No text stays selected after a removal.
        for (int32_t other = 0; other < _textList->getItemCount(); ++other) {
            // State 0 under the LVIS_SELECTED mask clears just that bit; the rules applied below
            // then find no selection and disable Remove.
            _textList->setItemState(other, 0, LVIS_SELECTED);
        }
    }
    applyEnablingRules();
}

void TextInSearchPanel::onDateChanged() {
    enableSearchButton();
}

void TextInSearchPanel::onResultSelected() {
    notifyParent(kResultChosen);
}

void TextInSearchPanel::onControlNotify(const NMHDR& header) {
    if (header.idFrom == kTextListId && header.code == ListBox::kChangeCode) {
        button(kRemoveButton).enableWindow(_textList->getSelectedIndex() >= 0);
    }
}

void TextInSearchPanel::onCommand(uint32_t id, uint16_t code) {
    switch (id) {
    case kTextBoxId:
        // The box is created before the buttons, so a change reported in between must not look up
        // a button.
        if (code == EN_CHANGE && !_buttons.empty()) {
            button(kAddButton).enableWindow(!_textBox->getWindowText().empty());
        }
        break;
    case kAddButton: addText(); break;
    case kRemoveButton: removeText(); break;
    case kSearchButton: notifyParent(kSearch); break;
    case kPreviousButton: notifyParent(kPrevious); break;
    case kNextButton: notifyParent(kNext); break;
    case kReloadButton: notifyParent(kReload); break;
    default: break;
    }
}

// The event and text-in search panels' notifications (searches, pages, reloads and jumps) and the storage
// menu of the recorders that keep several storages.
#include "basekit/DebugOutput.h"
#include "platform/com/VariantDate.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::toVariantDate;
using platform::com::Variant;

namespace {
constexpr DISPID kCamera = 0x6;
constexpr uint32_t kStorageCommand = 4146;
// The first search and the previous and next requests share this size, so pages keep the same
// length.
constexpr int32_t kPageSize = 100;

DATE dayBegin(const Date& day) {
    return toVariantDate(DateTime(day, Time(0, 0, 0, 0)));
}

// The last whole second of the day, which together with dayBegin() spans 00:00:00 to 23:59:59.
DATE dayEnd(const Date& day) {
    return toVariantDate(DateTime(day, Time(23, 59, 59, 0)));
}

// The chosen row's info object (the row keeps its reference); null for none.
IDispatch* chosenInfo(DaySearchPanel& panel) {
    const int32_t row = panel.results().getSelectedIndex();
    IDispatch* info = panel.resultInfo(row);
    debugPrintln(info ? "VALID INDEX: %u" : "INVALID INDEX: %u", static_cast<uint32_t>(row));
    return info;
}
} // namespace

// Passes the event panel's notifications on to the control. A search sends the day, the channel
// mask and the event mask; the page requests carry only a size and a direction, true for next and
// false for previous, so they depend on an earlier search.
LRESULT Zezoz2Dlg::onEventSearchNotify(const NMHDR& header) {
    EventSearchPanel& panel = *_eventPanel;
    switch (header.code) {
    case EventSearchPanel::kSearch: {
        const Date day = panel.selectedDate();
        _control.RequestEventList(0, dayBegin(day), dayEnd(day), static_cast<int32_t>(panel.channelMask().getFlags()),
                                  static_cast<int32_t>(panel.eventMask()), kPageSize);
        break;
    }
    case EventSearchPanel::kPrevious: _control.RequestEventListContinue(0, kPageSize, false); break;
    case EventSearchPanel::kNext: _control.RequestEventListContinue(0, kPageSize, true); break;
    case EventSearchPanel::kReload: _control.RequestEventCalendar(0); break;
    case EventSearchPanel::kResultChosen:
        // Without an info object for the chosen row nothing is sent. The text-in panel is told of
        // the jump before the control is, so that it is prepared when the jump begins.
        if (IDispatch* info = chosenInfo(panel)) {
            if (_textInPanel) {
                _textInPanel->setJump(true);
            }
            _control.JumpToEvent(0, info);
        }
        break;
    default: break;
    }
    return 0;
}

// Works like the event handler, but searches by text and, after a jump, also selects a camera.
LRESULT Zezoz2Dlg::onTextInSearchNotify(const NMHDR& header) {
    TextInSearchPanel& panel = *_textInSearchPanel;
    switch (header.code) {
    case TextInSearchPanel::kSearch: {
        const std::vector<std::wstring> texts = panel.searchTexts();
        // Without any text to look for, no request is sent and the results stay as they are.
        if (!texts.empty()) {
            const Date day = panel.selectedDate();
            _control.RequestTextInList(0, dayBegin(day), dayEnd(day), false, texts, kPageSize);
        }
        break;
    }
    case TextInSearchPanel::kPrevious: _control.RequestTextInListContinue(0, kPageSize, false); break;
    case TextInSearchPanel::kNext: _control.RequestTextInListContinue(0, kPageSize, true); break;
    case TextInSearchPanel::kReload: _control.RequestTextInCalendar(0); break;
    case TextInSearchPanel::kResultChosen: {
        IDispatch* info = chosenInfo(panel);
        if (_textInPanel) {
            _textInPanel->setJump(true);
        }
        if (info) {
            _control.JumpToTextIn(0, info);
            // Of the channels linked to the row, the lowest numbered camera is chosen. A negative
            // result means there is none, and the camera property is then left alone.
            const int32_t camera = TextInListItem::lowestCamera(TextInListItem::fromInfo(info).channels);
            if (camera >= 0) {
                _control.setProperty(kCamera, Variant::i2(static_cast<int16_t>(camera)));
            }
        }
        break;
    }
    default: break;
    }
    return 0;
}

// Fills the menu with one item for each text, using the index as item id. storageMenuCommand()
// uses that id as an index into _storages, so the menu must be rebuilt whenever that list changes,
// or a choice could pick the wrong storage.
void Zezoz2Dlg::rebuildStorageMenu() {
    if (!_storageMenu) {
        return;
    }
    std::vector<int32_t> types;
    for (const auto& storage : _storages) {
        // The second member of each pair is the type that decides the text; the first is what
        // chooseStorage() sends to the recorder.
        types.push_back(storage.second);
    }
    const std::vector<std::wstring> texts =
        MainWindowUtilities::storageMenuTexts(types, [](const char* key) { return languageText(key); });
    _storageMenu->removeAllItems();
    for (size_t index = 0; index < texts.size(); ++index) {
        _storageMenu->appendItem(texts[index].c_str(), static_cast<int32_t>(index));
    }
}

// Opens the menu at the button's lower left corner, converted to screen coordinates for the popup.
// Does nothing without a button, a menu or any storage.
void Zezoz2Dlg::storageMenuCommand() {
    ImageButton* control = button(kStorageCommand);
    if (!control || !_storageMenu || _storages.empty()) {
        return;
    }
    const CRect place = childRect(*control);
    const CPoint below = clientToScreen(CPoint(place.left, place.bottom));
    const int32_t position = _storageMenu->trackPopup(below.x, below.y, 0, false);
    // The storage in force stays as it is.
    const PopupMenuItem* item = position < 0 ? nullptr : _storageMenu->findItem(position, true);
    // The popup returns a position, not an id, so the item is looked up first. A negative position
    // means that nothing was chosen.
    if (item && static_cast<size_t>(item->id) != _currentStorage) {
        chooseStorage(static_cast<size_t>(item->id));
    }
}

// An index past the end is ignored. Playback buttons and search tabs are disabled before the
// request goes out, so they cannot be used against a storage that is being changed.
// _currentStorage is set right away, without waiting for the recorder's answer.
void Zezoz2Dlg::chooseStorage(size_t index) {
    if (index >= _storages.size()) {
        return;
    }
    enablePlaybackControls(false);
    enableSearchTabs(false);
    _currentStorage = index;
    _control.RequestStorageChange(_storages[index].first);
}

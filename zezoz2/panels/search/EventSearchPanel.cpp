/*
 * Builds the event search panel and turns its check boxes into the camera and type masks of a
 * search. The base class keeps the date box, result list and buttons, while this class adds one
 * vector of check boxes whose order its index arithmetic relies on. A chosen day enables the type
 * and camera boxes, a click on a box decides again whether a search is possible, and button
 * presses go to the parent as notifications. Rows come in from outside through showResults;
 * nothing here fetches events itself.
 */
#include "zezoz2/panels/search/EventSearchPanel.h"

#include <cinttypes>
#include <cstdio>

#include "appdata/SetupKeys.h"
#include "basekit/CalendarFormat.h"
#include "lnf/FontFactory.h"
#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Styles.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;
using namespace DaySearchLook;

namespace {
struct TypeBox {
    const char* label;
    int32_t x, y;
};
// The order is shared: entry i belongs to control kFirstTypeBox + i and to kTypeBits[i], and the
// three box indices below count into it too. Moving an entry means changing all of these together.
constexpr std::array<TypeBox, EventSearchPanel::kTypes> kTypeBoxes = {
    TypeBox{"IDS_SENSOR", 36, 97},  TypeBox{"IDS_MOTION", 141, 97}, TypeBox{"IDS_VIDEO_LOSS", 36, 119},
    TypeBox{"IDS_TEXT_IN", 141, 119}, TypeBox{"IDS_GSENSOR", 246, 119}, TypeBox{"IDS_PANIC", 246, 97},
    TypeBox{"IDS_IP_CAMERA", 36, 140}};
constexpr int32_t kTextInBox = 3;
constexpr int32_t kGSensorBox = 4;
constexpr int32_t kIpCameraBox = 6;
constexpr std::array<int32_t, 4> kCameraColumns = {110, 152, 194, 236};
constexpr std::array<int32_t, 4> kCameraRows = {180, 202, 224, 246};

LnfAttributes checkLook() {
    LnfAttributes look;
    for (int32_t key = 0; key < 8; ++key) {
        look.stateImages[key] = image(1131 + key);
    }
    // The captions take the labels' colour: the side panels' caption colour 227 is dark on this background.
    look.colors[8] = color(190);
    for (int32_t key = 9; key < 12; ++key) {
        look.colors[key] = color(193);
    }
    look.colors[12] = color(228);
    look.fonts[13] = FontFactory::getInstance()->getFont(0);
    return look;
}
} // namespace

EventSearchPanel::EventSearchPanel()
    : DaySearchPanel(L"EVENT SEARCH", {{"IDS_DATE", 38}, {"IDS_EVENT_TYPE", 83}, {"IDS_CAMERA", 166}}, kResultsId,
                     kReloadButton, kPreviousButton, kNextButton) {}

// The rows are emptied first so that their info references are released while the list still
// exists. Each box leaves _children, which holds plain pointers, before its window and then its
// object go away.
EventSearchPanel::~EventSearchPanel() {
    emptyResults();
    for (auto& box : _boxes) {
        std::erase(_children, box.get());
        if (box->getSafeHwnd()) {
            box->destroyWindow();
        }
    }
}

// The base call comes first because the children need this window as their parent. clearResults
// touches the date box, the results, the buttons and the check boxes, so it has to follow the
// creation of all of them.
void EventSearchPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) {
    SearchPanel::create(x, y, width, height, parent, id);
    createDates();
    createResults(true);
    createButtons({{kClose, 2000, 1, 3},
                   {kReloadButton, 2207, 282, 52},
                   {kSearchButton, 2203, 282, 243},
                   {kPreviousButton, 2008, 577, 248},
                   {kNextButton, 2004, 620, 248}});
    createCheckBoxes();
    clearResults(false);
    updateToolTips();
    cameraCount = 0;
    updateCameraBoxes(false);
}

// The order of the add calls fixes the index of each box as its id minus kAllBox: the all box is
// 0, the cameras 1 to 16 and the types 17 to 23. checkBox, channelMask and isEventTypeChecked
// depend on ids and positions running without a gap.
void EventSearchPanel::createCheckBoxes() {
    const LnfAttributes look = checkLook();
    auto add = [&](uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
        auto box = std::make_unique<ImageCheckBox>();
        box->create(x, y, w, h, this, id, look);
        _children.push_back(box.get());
        _boxes.push_back(std::move(box));
    };
    add(kAllBox, 36, 180, 69, 15);
    // Four cameras to a row: camera index 5 gets column 1 and row 1, so it sits at x 152, y 202.
    for (int32_t camera = 0; camera < kCameras; ++camera) {
        add(kFirstCameraBox + static_cast<uint32_t>(camera), kCameraColumns[static_cast<size_t>(camera % 4)],
            kCameraRows[static_cast<size_t>(camera / 4)], 40, 15);
    }
    for (int32_t type = 0; type < kTypes; ++type) {
        const TypeBox& place = kTypeBoxes[static_cast<size_t>(type)];
        add(kFirstTypeBox + static_cast<uint32_t>(type), place.x, place.y, 104, 15);
    }
    // The edition decides once which types it offers.
    const int32_t edition = OemIdentifier::getInstance()->getCode();
    const Oem* oem = OemIdentifier::getInstance()->getOem();
    // A type that is not offered is only hidden, never removed from _boxes, so the indices of the
    // others hold. Here the G-sensor box moves into the place of the hidden text-in box.
    if (edition == kOemBIRCH) {
        checkBox(kFirstTypeBox + kTextInBox).showWindow(SW_HIDE);
        checkBox(kFirstTypeBox + kGSensorBox).moveWindow(CRect(CPoint(141, 119), CSize(105, 14)), false);
    } else if (oem && !oem->hasGSensorEvents()) {
        checkBox(kFirstTypeBox + kGSensorBox).showWindow(SW_HIDE);
    }
    if (edition == kOemLARCH) {
        checkBox(kFirstTypeBox + kIpCameraBox).showWindow(SW_HIDE);
    }
    setBoxTexts();
}

// Runs at creation and again on a language change, which is why the font is set anew along with
// the captions.
void EventSearchPanel::setBoxTexts() {
    const Font* font = FontFactory::getInstance()->getFont(0);
    for (auto& box : _boxes) {
        box->setFont(font);
    }
    checkBox(kAllBox).setText(languageText("IDS_ALL").c_str());
    for (int32_t camera = 0; camera < kCameras; ++camera) {
        checkBox(kFirstCameraBox + static_cast<uint32_t>(camera)).setText(std::to_wstring(camera + 1).c_str());
    }
    for (int32_t type = 0; type < kTypes; ++type) {
        checkBox(kFirstTypeBox + static_cast<uint32_t>(type))
            .setText(languageText(kTypeBoxes[static_cast<size_t>(type)].label).c_str());
    }
}

void EventSearchPanel::onSetupChanged(int32_t groups) {
    // The base create registers the setup listener before the check boxes are made, and checkBox
    // throws on an empty vector, hence the test.
    if ((groups & kSetupGroupLanguage) && !_boxes.empty()) {
        setBoxTexts();
    }
    DaySearchPanel::onSetupChanged(groups);
}

// Boxes are disabled but keep their check marks, so the user's choice of types and cameras is
// still there when a day is selected again.
void EventSearchPanel::clearResults(bool enableRequest) {
    emptyDates();
    _dates->enableWindow(false);
    clearPreview();
    emptyResults();
    for (auto& box : _boxes) {
        box->enableWindow(false);
    }
    for (uint32_t id : {kSearchButton, kPreviousButton, kNextButton}) {
        button(id).enableWindow(false);
    }
    button(kReloadButton).enableWindow(enableRequest);
    // The flag is the opposite of the reload button's state: create passes false, which disables
    // reload and sets the flag.
    _needsRequest = !enableRequest;
}

std::wstring EventSearchPanel::rowText(int32_t id, const DateTime& time) {
    const AppConstants* constants = AppConstants::getInstance();
    // The id shown is one more than the recorder's, counted in 64 bits so that the largest id stays positive.
    char number[24];
    // At least two digits: id 4 is shown as 05, id 99 as 100.
    std::snprintf(number, sizeof number, "%02" PRId64, int64_t{id} + 1);
    const std::string text = std::string("  ") + number + "   " +
                             formatDate(constants->getDateFormat(constants->getDateFormatId()), time.getDate()) + " " +
                             formatTime(constants->getTimeFormat(constants->getTimeFormatId()), time.getTime());
    return platform::sys::ansiToWide(text);
}

void EventSearchPanel::showResults(std::vector<EventListItem> items, bool enablePrevious, bool enableNext) {
    emptyResults();
    for (EventListItem& item : items) {
        // detach gives the item's reference to the row without releasing it; the item is left
        // empty, so its destructor does not release it a second time.
        addResult(rowText(item.id, item.time), item.icon, item.info.detach());
    }
    showPaging(enablePrevious, enableNext);
}

// Bit n stands for the camera with index n: with the boxes captioned 1 and 3 checked the mask is
// 0x5.
BitMask32 EventSearchPanel::channelMask() const {
    uint32_t mask = 0;
    for (int32_t camera = 0; camera < kCameras; ++camera) {
        if (_boxes[static_cast<size_t>(1 + camera)]->isChecked()) {
            mask |= 1u << camera;
        }
    }
    return BitMask32(mask);
}

// An index outside 0 to 6 counts as unchecked instead of reading past the vector.
bool EventSearchPanel::isEventTypeChecked(int32_t index) const {
    return index >= 0 && index < kTypes && _boxes[static_cast<size_t>(1 + kCameras + index)]->isChecked();
}

// With the first and third type boxes checked the result is 0x02 | 0x04 = 0x06.
uint32_t EventSearchPanel::eventMask() const {
    uint32_t mask = 0;
    for (int32_t type = 0; type < kTypes; ++type) {
        if (isEventTypeChecked(type)) {
            mask |= kTypeBits[static_cast<size_t>(type)];
        }
    }
    return mask;
}

// Uses cameraCount as it stands, so a new count shows only after another call. With 4 cameras and
// a day selected, ids 513 to 516 and the all box are enabled and the other camera boxes disabled.
void EventSearchPanel::updateCameraBoxes(bool dateSelected) {
    for (int32_t camera = 0; camera < kCameras; ++camera) {
        checkBox(kFirstCameraBox + static_cast<uint32_t>(camera)).enableWindow(dateSelected && camera < cameraCount);
    }
    checkBox(kAllBox).enableWindow(dateSelected && cameraCount > 0);
}

// A search needs a valid day, at least one checked type and at least one checked camera.
bool EventSearchPanel::canSearch() const {
    if (selectedDate().getWord() == Date::kInvalidWord) {
        return false;
    }
    bool type = false;
    for (int32_t index = 0; index < kTypes; ++index) {
        type = type || isEventTypeChecked(index);
    }
    return type && channelMask().getFlags() != 0;
}

// Check marks survive a change of day, so the search button may become enabled at once without
// another click.
void EventSearchPanel::onDateChanged() {
    const bool selected = selectedDate().getWord() != Date::kInvalidWord;
    for (int32_t type = 0; type < kTypes; ++type) {
        checkBox(kFirstTypeBox + static_cast<uint32_t>(type)).enableWindow(selected);
    }
    updateCameraBoxes(selected);
    button(kSearchButton).enableWindow(canSearch());
}

void EventSearchPanel::onResultSelected() {
    notifyParent(kResultChosen);
}

void EventSearchPanel::onCommand(uint32_t id, uint16_t) {
    switch (id) {
    case kSearchButton: notifyParent(kSearch); return;
    case kPreviousButton: notifyParent(kPrevious); return;
    case kNextButton: notifyParent(kNext); return;
    case kReloadButton: notifyParent(kReload); return;
    default: break;
    }
    // The camera boxes take over the all box's state before canSearch runs below, since that reads
    // the camera boxes and not the all box. Only boxes that really change are repainted.
    if (id == kAllBox) {
        const bool checked = checkBox(kAllBox).isChecked();
        for (int32_t camera = 0; camera < kCameras; ++camera) {
            ImageCheckBox& box = checkBox(kFirstCameraBox + static_cast<uint32_t>(camera));
            if (box.isChecked() != checked) {
                box.setChecked(checked);
                box.invalidate(false);
            }
        }
    }
    // Covers ids 512 to 535, that is the all box, the cameras and the types; other ids leave the
    // search button alone.
    if (id >= kAllBox && id < kFirstTypeBox + kTypes) {
        button(kSearchButton).enableWindow(canSearch());
    }
}

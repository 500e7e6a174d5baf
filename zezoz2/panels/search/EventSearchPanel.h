#pragma once

#include <array>
#include <memory>
#include <vector>

#include "basekit/BitMask32.h"
#include "uikit/ImageCheckBox.h"
#include "zezoz2/panels/search/DaySearchPanel.h"
#include "zezoz2/panels/search/EventListItem.h"

// The playback search of a recorder's events: one of the days with events, the event types and cameras to
// look for, the results a hundred at a time and the jump to one. It tells the main window by WM_NOTIFY
// (codes below) and is fed through its operations.
class EventSearchPanel : public DaySearchPanel {
public:
    static constexpr uint32_t kControlId = 2305;
    static constexpr uint32_t kResultsId = 4097;
    static constexpr int32_t kSearch = 0x200;
    static constexpr int32_t kPrevious = 0x201;
    static constexpr int32_t kNext = 0x202;
    static constexpr int32_t kReload = 0x203;
    static constexpr int32_t kResultChosen = 0x204;
    enum Button : uint32_t { kSearchButton = 289, kPreviousButton, kNextButton, kReloadButton };
    static constexpr uint32_t kAllBox = 512;
    static constexpr uint32_t kFirstCameraBox = 513;
    static constexpr uint32_t kFirstTypeBox = 529;
    static constexpr int32_t kCameras = 16;
    static constexpr int32_t kTypes = 7;
    // The event-type bit of each type box, in box order.
    static constexpr std::array<uint32_t, kTypes> kTypeBits = {0x02, 0x01, 0x04, 0x08, 0x20, 0x10, 0x40};

    EventSearchPanel();
    ~EventSearchPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) override;
    void clearResults(bool enableRequest) override;
    // The rows in order; each row takes over its item's reference.
    void showResults(std::vector<EventListItem> items, bool enablePrevious, bool enableNext);
    BitMask32 channelMask() const;
    bool isEventTypeChecked(int32_t index) const;
    // The OR of the checked types' bits.
    uint32_t eventMask() const;
    void updateCameraBoxes(bool dateSelected);
    bool canSearch() const;
    void onSetupChanged(int32_t groups) override;

    ImageCheckBox& checkBox(uint32_t id) { return *_boxes.at(id - kAllBox); }
    // The row text of an event in the display formats.
    static std::wstring rowText(int32_t id, const DateTime& time);

    int32_t cameraCount = 0;

protected:
    void onDateChanged() override;
    void onResultSelected() override;
    void onCommand(uint32_t id, uint16_t code) override;
    WPARAM hideCode() const override { return 2; }

private:
    void createCheckBoxes();
    void setBoxTexts();

    std::vector<std::unique_ptr<ImageCheckBox>> _boxes;
};

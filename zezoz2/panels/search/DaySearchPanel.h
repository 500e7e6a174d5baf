#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/ui/Messages.h"
#include "uikit/DropBox.h"
#include "uikit/ImageButton.h"
#include "uikit/ListBox.h"
#include "zezoz2/panels/search/SearchPanel.h"

// What the event and text-in search panels share: the day's drop box of the recorder's calendar, the result
// list whose rows each hold one reference to the control's info object, the painted titles and labels, the
// themed buttons and the tooltips of reload, previous and next.
class DaySearchPanel : public SearchPanel {
public:
    static constexpr uint32_t kDatesId = 4096;
    static constexpr uint32_t kDropListTemplate = 2290;
    static constexpr uint32_t kHideMessage = 0x506;
    static constexpr uint32_t kClose = 288;
    // The dispid of the info objects' Time.
    static constexpr DISPID kInfoTime = 2;

    ~DaySearchPanel() override;

    void enableSearch() override;
    Date& getSelectedDate(Date& out) override;
    // The selected day; the invalid date when none is.
    Date selectedDate() const;
    // The selected row's time (row 0 too), else the selected day with the invalid time.
    DateTime& getSelectedDateTime(DateTime& out) override;
    // An empty calendar clears the panel with reload enabled; else the days in ascending order, the latest
    // selected.
    void setDates(const std::set<Date>& dates);
    void onSetupChanged(int32_t groups) override;

    DropBox& dates() { return *_dates; }
    ListBox& results() { return *_results; }
    ImageButton& button(uint32_t id) const;
    // The info object of a result row (the row keeps its reference); null for none.
    IDispatch* resultInfo(int32_t row) const;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Label {
        const char* key;
        int32_t y;
    };
    struct ButtonPlace {
        uint32_t id;
        int32_t image, x, y;
    };
    DaySearchPanel(const wchar_t* title, std::vector<Label> labels, uint32_t resultsId, uint32_t reloadId,
                   uint32_t previousId, uint32_t nextId);

    void createDates();
    void createResults(bool icons);
    void createButtons(const std::vector<ButtonPlace>& places);
    // Sets the tooltips of reload, previous and next in the current language.
    void updateToolTips();
    // Empties the result list, releasing the reference of every row.
    void emptyResults();
    // Appends a row that takes over the reference of the info object.
    void addResult(const std::wstring& text, int32_t icon, IDispatch* info);
    void showPaging(bool enablePrevious, bool enableNext);
    // Empties the date drop box.
    void emptyDates();
    // Whether a result row became selected since the last call; a deselection alone is none.
    bool takeNewSelection();
    void destroyChildren();

    virtual void onDateChanged() = 0;
    virtual void onResultSelected() = 0;
    virtual void onControlNotify(const platform::ui::NMHDR&) {}
    // A command of a child (the code is WM_COMMAND's notification code).
    virtual void onCommand(uint32_t id, uint16_t code) = 0;
    // The wParam of the hide message the close button posts.
    virtual WPARAM hideCode() const = 0;
    virtual void paintPanel(CDC&) {}
    void paint(CDC* dc) override;

    std::unique_ptr<DropBox> _dates;
    std::unique_ptr<ListBox> _results;
    std::vector<std::unique_ptr<ImageButton>> _buttons;

private:
    void paintTexts(CDC& dc);
    void placeResults(int32_t width);

    const wchar_t* _title;
    std::vector<Label> _labels;
    uint32_t _resultsId;
    uint32_t _reloadId;
    uint32_t _previousId;
    uint32_t _nextId;
    int32_t _lastSelected = -1;
};

namespace DaySearchLook {
// The theme's colour and image of an id (none without a theme).
platform::gfx::ARGB color(int32_t id);
const Bitmap* image(int32_t id);
// The lists' look: colours 221 to 226, the language's font.
LnfAttributes listLook();
// The vertical bar of the lists: images 1100 to 1112.
LnfAttributes barLook();
} // namespace DaySearchLook

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/TextBox.h"
#include "zezoz2/panels/search/DaySearchPanel.h"
#include "zezoz2/panels/search/TextInListItem.h"

// The playback search of a recorder's text-in records: one of the days with text-in data, up to five texts
// to look for, the results a hundred at a time and the jump to one. It tells the main window by WM_NOTIFY
// (codes below) and is fed through its operations. The search texts stay across clears and days.
class TextInSearchPanel : public DaySearchPanel {
public:
    static constexpr uint32_t kControlId = 2306;
    static constexpr uint32_t kTextBoxId = 4097;
    static constexpr uint32_t kTextListId = 4098;
    static constexpr uint32_t kResultsId = 4099;
    static constexpr int32_t kSearch = 0x300;
    static constexpr int32_t kPrevious = 0x301;
    static constexpr int32_t kNext = 0x302;
    static constexpr int32_t kReload = 0x303;
    static constexpr int32_t kResultChosen = 0x304;
    static constexpr int32_t kMaxTextLength = 63;
    static constexpr int32_t kMaxTexts = 5;
    enum Button : uint32_t {
        kAddButton = 289, kRemoveButton, kSearchButton, kPreviousButton, kNextButton, kReloadButton
    };

    TextInSearchPanel();
    ~TextInSearchPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) override;
    void clearResults(bool enableRequest) override;
    // The rows in order; each row takes over its item's reference.
    void showResults(std::vector<TextInListItem> items, bool enablePrevious, bool enableNext);
    std::vector<std::wstring> searchTexts() const;
    // The row text of a record in the display time format.
    static std::wstring rowText(const TextInListItem& item);

    TextBox& textBox() { return *_textBox; }
    ListBox& textList() { return *_textList; }

protected:
    void onDateChanged() override;
    void onResultSelected() override;
    void onCommand(uint32_t id, uint16_t code) override;
    void onControlNotify(const platform::ui::NMHDR& header) override;
    WPARAM hideCode() const override { return 4; }

private:
    void applyEnablingRules();
    void enableSearchButton();
    void addText();
    void removeText();

    std::unique_ptr<TextBox> _textBox;
    std::unique_ptr<ListBox> _textList;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "uikit/ImageButton.h"
#include "uikit/ListBox.h"
#include "uikit/PaintableWnd.h"

// The themed choice box: a framed field with the current choice (colours 0 face, 1 text, 2 border, font 7)
// and a drop button (images 3 to 6); a click opens a list of the rows under the field, and choosing a row
// makes it the current one and tells the parent (WM_NOTIFY, code 256).
class DropBox : public PaintableWnd {
public:
    static constexpr uint32_t kButtonId = 256;
    static constexpr uint32_t kListId = 257;
    static constexpr int32_t kChangeCode = 256;

    // The pop-up holding the rows: shown under the box, hidden by a choice, by Enter or when it stops being
    // the active window.
    class DropList : public platform::ui::CDialog {
    public:
        explicit DropList(CWnd* owner);
        // Shows the list's rows below (x, y), as many as fit above the bottom of the owning window.
        void showAt(ListBox* list, DropList* dropList, int32_t x, int32_t y, int32_t width);
        LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    protected:
        void onOK() override;

    private:
        void notifyChoice();

        CWnd* _owner;
        HWND _notifySource = 0;
    };

    DropBox();
    ~DropBox() override;

    void paint(CDC* dc) override;
    // The box is as high as image 3; the list's column is as wide as the box less the list bar's width.
    virtual void create(int32_t x, int32_t y, int32_t width, CWnd* parent, uint32_t id,
                        uint32_t dropListTemplate, const LnfAttributes& attributes,
                        const LnfAttributes& listAttributes, const LnfAttributes& listBarAttributes);

    // The new row's index, or -1 when the box has no list.
    int32_t addItem(int32_t index, const std::wstring& text, uintptr_t data);
    // Makes the row current and tells the parent; -1 when the box has no list.
    int32_t select(int32_t row);
    // No row is current any more (the rows stay); nothing is told.
    void clearCurrent();
    void openList();

    int32_t getCurrentIndex() const { return _currentIndex; }
    const std::wstring& getCurrentText() const { return _currentText; }
    uintptr_t getCurrentData() const { return _currentData; }
    ImageButton* getButton() const { return _button.get(); }
    ListBox* getList() const { return _list.get(); }
    DropList* getDropList() const { return _dropList.get(); }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void markCurrent(int32_t row);
    void destroyParts();

    LnfAttributes _attributes;
    std::unique_ptr<ImageButton> _button;
    std::unique_ptr<ListBox> _list;
    int32_t _currentIndex = -1;
    std::wstring _currentText;
    uintptr_t _currentData = 0;
    std::unique_ptr<DropList> _dropList;
};

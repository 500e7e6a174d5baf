#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/ImageButton.h"
#include "uikit/PaintableWnd.h"

// A theme-drawn scroll bar for another window, its owner: the thumb follows the owner's scroll state and
// the bar scrolls the owner by sending it WM_VSCROLL / WM_HSCROLL. Images 0 track, 1 to 4 the first arrow
// and 5 to 8 the second (normal, hover, pressed, disabled), 9 thumb, 10 thumb under the mouse, 11 thumb
// dragged, 12 thumb disabled (a missing 10 to 12 is 9). The arrows (identifiers 256 and 257) repeat every
// 50 ms while held.
class ScrollBar : public PaintableWnd {
public:
    static constexpr const wchar_t* kClassName = L"DizuviScrollBar";
    static constexpr const wchar_t* kRegisteredName = L"DizuviScrollbar";
    static constexpr uint32_t kFirstArrowId = 256;
    static constexpr uint32_t kSecondArrowId = 257;
    static constexpr int32_t kArrowRepeat = 50;
    static constexpr int32_t kMinimumThumb = 10;
    static bool registerWindowClass();

    ScrollBar();
    ~ScrollBar() override;

    void paint(CDC* dc) override;
    virtual void create(const wchar_t* className, const wchar_t* text, int32_t x, int32_t y, int32_t width,
                        int32_t height, CWnd* parent, uint32_t id);
    virtual void createBar(int32_t x, int32_t y, int32_t length, CWnd* parent, uint32_t id,
                           const LnfAttributes& attributes) = 0;
    // Places the thumb after the owner's scroll state; redraws at once when asked.
    virtual void updateThumb(bool redraw) = 0;
    virtual void placeArrows(int32_t width, int32_t height) = 0;
    virtual void lineUp() = 0;
    virtual void lineDown() = 0;
    virtual void pageToward(int32_t x, int32_t y) = 0;
    virtual void beginThumbDrag(int32_t x, int32_t y) = 0;
    virtual void endThumbDrag(int32_t x, int32_t y);
    virtual void dragThumbTo(int32_t x, int32_t y) = 0;
    virtual bool isScrollable() = 0;

    // The window the bar scrolls; without one set, the parent.
    CWnd* getOwner() const { return _owner ? _owner : getParent(); }
    void setOwner(CWnd* owner) { _owner = owner; }

    CRect getThumbRect() const { return CRect(CPoint(_thumbX, _thumbY), CSize(_thumbWidth, _thumbHeight)); }
    ImageButton* getFirstArrow() const { return _firstArrow.get(); }
    ImageButton* getSecondArrow() const { return _secondArrow.get(); }
    bool isDragging() const { return _dragging; }
    bool isHover() const { return _hover; }
    const LnfAttributes& getAttributes() const { return _attributes; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The owner's scroll state in the direction; zeros without an owner.
    struct OwnerState {
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t page = 0;
        int32_t position = 0;
        // How far the owner can scroll: maximum + 1 - page.
        int32_t limit = 0;
        int32_t range = 0;
    };
    OwnerState ownerState(int bar) const;
    bool scrollableIn(int bar) const;
    void sendOwner(uint32_t message, uint16_t request, uint16_t position = 0);
    void enableArrows(bool enable);
    int32_t arrowWidth(const ImageButton* arrow) const;
    int32_t arrowHeight(const ImageButton* arrow) const;
    bool inThumb(CPoint point) const;

    LnfAttributes _attributes;
    std::unique_ptr<ImageButton> _firstArrow;
    std::unique_ptr<ImageButton> _secondArrow;
    std::vector<PaintableWnd*> _children;
    int32_t _thumbX = 0;
    int32_t _thumbY = 0;
    int32_t _thumbWidth = 0;
    int32_t _thumbHeight = 0;
    int32_t _grabOffset = 0;
    bool _dragging = false;
    bool _hover = false;
    bool _created = false;

private:
    void destroyArrows();

    CWnd* _owner = nullptr;
};

class VerticalScrollBar : public ScrollBar {
public:
    void createBar(int32_t x, int32_t y, int32_t length, CWnd* parent, uint32_t id,
                   const LnfAttributes& attributes) override;
    void updateThumb(bool redraw) override;
    void placeArrows(int32_t width, int32_t height) override;
    void lineUp() override;
    void lineDown() override;
    void pageToward(int32_t x, int32_t y) override;
    void beginThumbDrag(int32_t x, int32_t y) override;
    void dragThumbTo(int32_t x, int32_t y) override;
    bool isScrollable() override;
};

class HorizontalScrollBar : public ScrollBar {
public:
    void createBar(int32_t x, int32_t y, int32_t length, CWnd* parent, uint32_t id,
                   const LnfAttributes& attributes) override;
    void updateThumb(bool redraw) override;
    void placeArrows(int32_t width, int32_t height) override;
    void lineUp() override;
    void lineDown() override;
    void pageToward(int32_t x, int32_t y) override;
    void beginThumbDrag(int32_t x, int32_t y) override;
    void dragThumbTo(int32_t x, int32_t y) override;
    bool isScrollable() override;
};

#pragma once

#include <algorithm>
#include <cstdint>

#include "uikit/PaintableWnd.h"

namespace platform::ui {
class CToolTipCtrl;
}

// A value between a minimum and a maximum shown as a stack of segments, set by dragging with the left
// button or by keys; each change is told to the parent (WM_NOTIFY, code 256). Colours 0 background,
// 1 empty segment, 2 level segment, 3 and 4 the same when disabled. The orientation draws and hit-tests.
class LevelBar : public PaintableWnd {
public:
    static constexpr const wchar_t* kClassName = L"DizuviLevelBar";
    static constexpr int32_t kChangeCode = 256;
    static bool registerWindowClass();

    LevelBar();

    void paint(CDC* dc) override;
    // The tooltip, if any, is borrowed: it shows the value while the user drags.
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        int32_t minimum, int32_t maximum, int32_t segmentThickness, int32_t segmentStep,
                        const LnfAttributes& attributes, platform::ui::CToolTipCtrl* tooltip);
    virtual void drawLevel(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual int32_t valueFromPoint(CPoint point) = 0;

    // Kept within minimum..maximum.
    void setValue(int32_t value);
    int32_t getValue() const { return _value; }
    int32_t getMinimum() const { return _minimum; }
    int32_t getMaximum() const { return _maximum; }
    bool isDragging() const { return _dragging; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    void notifyChange();
    LRESULT onKeyDown(WPARAM key, LPARAM lParam);

    LnfAttributes _attributes;
    platform::ui::CToolTipCtrl* _tooltip = nullptr;
    int32_t _minimum = 0;
    int32_t _maximum = 100;
    int32_t _value = 0;
    int32_t _segmentThickness = 2;
    int32_t _segmentStep = 5;
    bool _dragging = false;
};

// A level bar whose level grows from the bottom.
class VerticalLevelBar : public LevelBar {
public:
    void drawLevel(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t valueFromPoint(CPoint point) override;
};

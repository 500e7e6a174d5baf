#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Wnd.h"

class QCursor;
class QImage;

namespace platform::ui {

// System cursors, with their Windows identifiers.
constexpr uint32_t IDC_ARROW = 32512;
constexpr uint32_t IDC_IBEAM = 32513;
constexpr uint32_t IDC_WAIT = 32514;
constexpr uint32_t IDC_CROSS = 32515;
constexpr uint32_t IDC_SIZENWSE = 32642;
constexpr uint32_t IDC_SIZENESW = 32643;
constexpr uint32_t IDC_SIZEWE = 32644;
constexpr uint32_t IDC_SIZENS = 32645;
constexpr uint32_t IDC_SIZEALL = 32646;
constexpr uint32_t IDC_NO = 32648;
constexpr uint32_t IDC_HAND = 32649;

// A cursor drawn from an image, whose transparent pixels show what is below, with its hot spot.
class CCursor {
public:
    CCursor(const QImage& image, int32_t hotX, int32_t hotY);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor();

    const QCursor& cursor() const { return *_cursor; }

private:
    std::unique_ptr<QCursor> _cursor;
};

// The cursor shown over the window (an unknown identifier gives the arrow).
void setWindowCursor(CWnd& window, uint32_t cursor);
void setWindowCursor(CWnd& window, const CCursor& cursor);
// The identifier of the window's system cursor; 0 while it shows a cursor drawn from an image.
uint32_t getWindowCursor(const CWnd& window);

// The wait cursor over the whole program while the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor();
};

} // namespace platform::ui

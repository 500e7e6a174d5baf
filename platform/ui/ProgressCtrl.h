#pragma once

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// The system progress bar (0 to 100 until a range is set; PBS_VERTICAL stands it on end).
class CProgressCtrl : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"msctls_progress32";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    void setRange(int32_t lower, int32_t upper);
    void getRange(int32_t& lower, int32_t& upper) const;
    // The position is kept within the range; answers the previous position.
    int32_t setPos(int32_t position);
    int32_t getPos() const;
    int32_t setStep(int32_t step);
    // Advances by the step, wrapping to the lower end past the upper one; answers the previous position.
    int32_t stepIt();
};

} // namespace platform::ui

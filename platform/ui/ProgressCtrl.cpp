/*
 * Implements a Windows-style progress control on a QProgressBar. The bar itself holds the range
 * and position, and the step is kept on it as a dynamic property, so this class has no state of
 * its own to keep in step. Positions are clamped to the range before they are set, and without a
 * bar the calls do nothing or answer 0.
 */
#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>
#include <algorithm>

#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
const char* const kStepProperty = "dvrProgressStep";

QProgressBar* barOf(QWidget* widget) {
    // Null both for a missing widget and for one that is not a progress bar.
    return qobject_cast<QProgressBar*>(widget);
}
} // namespace

QWidget* CProgressCtrl::makeWidget(CWnd& owner) {
    auto* bar = new WndWidget<QProgressBar>(owner);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setOrientation((owner.getStyle() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    // The step that stepIt() uses until setStep() replaces it.
    bar->setProperty(kStepProperty, 10);
    return bar;
}

bool CProgressCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

void CProgressCtrl::setRange(int32_t lower, int32_t upper) {
    if (QProgressBar* bar = barOf(widget())) {
        // Read before the range changes, because QProgressBar resets its value when it falls
        // outside the new range. Position 80 under a new range of 0 to 50 becomes 50.
        const int32_t position = bar->value();
        // An upper bound below the lower one collapses the range to the lower bound.
        bar->setRange(lower, std::max(lower, upper));
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    }
}

void CProgressCtrl::getRange(int32_t& lower, int32_t& upper) const {
    QProgressBar* bar = barOf(widget());
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int32_t CProgressCtrl::setPos(int32_t position) {
    QProgressBar* bar = barOf(widget());
    if (!bar) {
        return 0;
    }
    const int32_t previous = bar->value();
    // QProgressBar ignores a value outside its range, so without the clamp a position past the end
    // would leave the bar where it was.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    return previous;
}

int32_t CProgressCtrl::getPos() const {
    QProgressBar* bar = barOf(widget());
    return bar ? bar->value() : 0;
}

int32_t CProgressCtrl::setStep(int32_t step) {
    QProgressBar* bar = barOf(widget());
    if (!bar) {
        return 0;
    }
    const int32_t previous = bar->property(kStepProperty).toInt();
    bar->setProperty(kStepProperty, step);
    return previous;
}

int32_t CProgressCtrl::stepIt() {
    QProgressBar* bar = barOf(widget());
    if (!bar) {
        return 0;
    }
    const int32_t previous = bar->value();
    int32_t next = previous + bar->property(kStepProperty).toInt();
    // Passing the maximum wraps round and carries the excess: in 0 to 100, position 95 with step
    // 10 reaches 105 and becomes 5. Landing exactly on the maximum does not wrap.
    if (next > bar->maximum()) {
        next = bar->minimum() + (next - bar->maximum());
    }
    // The clamp catches an excess larger than the range and a negative step that falls below the
    // minimum. In 0 to 10, position 5 with step 40 gives 45, wraps to 35 and ends at 10.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return previous;
}

} // namespace platform::ui

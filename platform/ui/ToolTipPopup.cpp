/*
 * Opens a tool's tip at the mouse through QToolTip. The widget's own tip is the gate: it is empty
 * while the tips are inactive, though getText still answers the stored text.
 */
#include "platform/ui/ToolTipPopup.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

namespace platform::ui {

void popupToolTip(const CToolTipCtrl& tips, CWnd& tool) {
    QWidget* widget = tool.widget();
    if (!widget || widget->toolTip().isEmpty()) {
        return;
    }
    const std::wstring text = tips.getText(&tool);
    if (!text.empty()) {
        QToolTip::showText(QCursor::pos(), QString::fromStdWString(text), widget);
    }
}

bool isToolTipShown() {
    return QToolTip::isVisible();
}

} // namespace platform::ui

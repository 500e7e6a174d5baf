/*
 * Sets the icon and look directly on the Qt widget behind a button; a control whose widget is no
 * QAbstractButton is left unchanged.
 */
#include "uikit/ToolButtonLook.h"

#include <QAbstractButton>
#include <QIcon>

void setToolButtonIcon(platform::ui::CButton& button, const QPixmap& icon, bool radio) {
    auto* widget = qobject_cast<QAbstractButton*>(button.widget());
    if (!widget) {
        return;
    }
    widget->setIcon(QIcon(icon));
    widget->setIconSize(QSize(16, 16));
    if (radio) {
        // The zero-sized indicator hides the round mark, so the border and background alone show
        // the checked state.
        widget->setStyleSheet("QRadioButton { border: 1px outset #a0a0a0; padding-left: 4px; }"
                              "QRadioButton:checked { border: 1px inset #707070; background: #c8d0e0; }"
                              "QRadioButton::indicator { width: 0px; height: 0px; }");
    }
}

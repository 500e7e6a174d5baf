/*
 * Makes the class names known that the controls pass to window creation. The results are not
 * looked at, so one failed registration does not keep the later ones from being tried.
 */
#include "uikit/ControlClasses.h"

#include "uikit/ColorButton.h"
#include "uikit/CalendarDayButton.h"
#include "uikit/ColorRadioButton.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckBox.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/LevelBar.h"
#include "uikit/ScrollBar.h"

void registerControlClasses() {
    ColorButton::registerWindowClass();
    ImageButton::registerWindowClass();
    ImageCheckBox::registerWindowClass();
    ImageCheckButton::registerWindowClass();
    ImageCheckButton::registerWindowClass();
    LevelBar::registerWindowClass();
    ScrollBar::registerWindowClass();
    ColorRadioButton::registerWindowClass();
    CalendarDayButton::registerWindowClass();
}

#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"
#include "platform/ui/TabCtrl.h"

// A page of a multi-page dialog: a child dialog laid over the dialog's tab control, which loads, defaults
// and saves its values.
class AbstractTabPage : public platform::ui::CDialog {
public:
    AbstractTabPage() = default;
    ~AbstractTabPage() override = default;

    // Creates the page from its template as a modeless child of the dialog and lays it on the rectangle of
    // the place (the tab control, or a frame that marks where the pages go), right behind it in the Z order.
    virtual bool createInTab(uint32_t templateId, platform::ui::CWnd* parent, platform::ui::CWnd* place);
    // Checks and stores the page's values; false keeps the dialog open.
    virtual bool saveSettings() { return true; }
    // Puts the default values into the controls.
    virtual void loadDefaults() {}
    // Puts the stored values into the controls.
    virtual void loadSettings() {}

protected:
    // The dialog's own initialisation, then the tab background.
    bool onInitDialog() override;
};

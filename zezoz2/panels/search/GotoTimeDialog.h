#pragma once

#include "basekit/Date.h"
#include "basekit/Time.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Dialog.h"

// Asks for a time of the day chosen in the calendar search panel; the time shown at opening is the result
// after OK and stays as it was after Cancel. The wheel over the picker steps its focused field by the
// wheel's direction.
class GotoTimeDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 217;
    static constexpr uint32_t kPickerId = 2100;

    GotoTimeDialog(const Date& date, const Time& time, platform::ui::CWnd* parent = nullptr);

    platform::ui::CDateTimeCtrl& picker() { return _picker; }

    Date date;
    Time time;
    // The window the dialog opens centred on (the viewer, like the other dialogs); its parent when null.
    platform::ui::CWnd* centringWindow = nullptr;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    platform::ui::CDateTimeCtrl _picker;
};


#pragma once

#include <string>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QString;
class QWidget;

namespace platform::ui {

// The system date and time picker: a date (DTS_SHORTDATEFORMAT, DTS_LONGDATEFORMAT; with a calendar unless
// DTS_UPDOWN) or a time (DTS_TIMEFORMAT). A change by the user is told to the parent with WM_NOTIFY
// DTN_DATETIMECHANGE (NMDATETIMECHANGE); changes made through these operations are not told.
class CDateTimeCtrl : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"SysDateTimePick32";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // A display picture in the system's syntax ("yyyy'-'MM'-'dd", "hh':'mm':'ss tt").
    bool setFormat(const std::wstring& picture);
    bool setTime(const SYSTEMTIME& time);
    // GDT_VALID with the time shown.
    uint32_t getTime(SYSTEMTIME& time) const;
    bool setRange(const SYSTEMTIME& earliest, const SYSTEMTIME& latest);
};

// The Qt display format of a picture in the system's syntax.
QString qtDateTimeFormat(const std::wstring& picture);

} // namespace platform::ui

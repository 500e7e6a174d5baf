/*
 * Runs the date and time picker on a QDateTimeEdit and converts between SYSTEMTIME and QDateTime
 * at its edges. The style settles the display format and the calendar when the widget is made;
 * setFormat can replace the format later. A changed value travels from the Qt signal to the parent
 * as a notification, while the setters block the widget's signals to keep their own changes
 * silent.
 */
#include "platform/ui/DateTimeCtrl.h"

#include <QDateTimeEdit>
#include <QSignalBlocker>

#include "platform/ui/NotifyParent.h"
#include "platform/ui/StandardTexts.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
// Null for a missing widget as well as for one of another type, so callers need only this one
// check.
QDateTimeEdit* pickerOf(QWidget* widget) {
    return qobject_cast<QDateTimeEdit*>(widget);
}

// wDayOfWeek is not read, since the date settles it. An impossible date, such as month 0 or 30
// February, gives an invalid value that callers must test for.
QDateTime qtTime(const SYSTEMTIME& time) {
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay),
                     QTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds));
}

SYSTEMTIME systemTime(const QDateTime& value) {
    SYSTEMTIME time;
    const QDate date = value.date();
    const QTime clock = value.time();
    time.wYear = static_cast<uint16_t>(date.year());
    time.wMonth = static_cast<uint16_t>(date.month());
    // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME Sunday as 0 to Saturday as 6: the remainder
    // turns 7 into 0 and keeps 1 to 6.
    time.wDayOfWeek = static_cast<uint16_t>(date.dayOfWeek() % 7);
    time.wDay = static_cast<uint16_t>(date.day());
    time.wHour = static_cast<uint16_t>(clock.hour());
    time.wMinute = static_cast<uint16_t>(clock.minute());
    time.wSecond = static_cast<uint16_t>(clock.second());
    time.wMilliseconds = static_cast<uint16_t>(clock.msec());
    return time;
}
} // namespace

// Copies the picture character by character and replaces only a run of "t" outside quotes, so
// "hh':'mm tt" becomes "hh':'mm AP".
QString qtDateTimeFormat(const std::wstring& picture) {
    QString format;
    bool quoted = false;
    for (size_t i = 0; i < picture.size(); ++i) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            // A doubled quote flips this twice and so leaves the state as it was, with both quotes
            // copied.
            quoted = !quoted;
            format += QLatin1Char('\'');
        } else if (!quoted && c == L't') {
            // "t" and "tt" are the AM/PM marker.
            while (i + 1 < picture.size() && picture[i + 1] == L't') {
                ++i;
            }
            format += QLatin1String("AP");
        } else {
            format += QChar(static_cast<char16_t>(c));
        }
    }
    return format;
}

QWidget* CDateTimeCtrl::makeWidget(CWnd& owner) {
    auto* picker = new WndWidget<QDateTimeEdit>(owner, QDateTime::currentDateTime());
    // The AM/PM marker and the names of days and months in the program's language.
    picker->setLocale(controlLocale());
    const uint32_t style = owner.getStyle();
    // Both bits are compared because one of them is DTS_UPDOWN; a test for non-zero would take a
    // date picker with arrows for a time picker.
    const bool timeOnly = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    if (timeOnly) {
        picker->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    } else if (style & DTS_LONGDATEFORMAT) {
        picker->setDisplayFormat(QStringLiteral("dddd, MMMM d, yyyy"));
    } else {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    picker->setCalendarPopup(!timeOnly && !(style & DTS_UPDOWN));
    // Connected last, so the set-up above tells the parent nothing. The lambda holds a reference
    // to the owner, which must therefore outlive the widget's signals.
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker, [&owner](const QDateTime& value) {
        NMDATETIMECHANGE record{};
        record.dwFlags = GDT_VALID;
        record.st = systemTime(value);
        notifyParentWith(owner, DTN_DATETIMECHANGE, record);
    });
    return picker;
}

bool CDateTimeCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

bool CDateTimeCtrl::setFormat(const std::wstring& picture) {
    QDateTimeEdit* picker = pickerOf(widget());
    if (!picker) {
        return false;
    }
    const QSignalBlocker blocker(picker);
    picker->setDisplayFormat(qtDateTimeFormat(picture));
    return true;
}

bool CDateTimeCtrl::setTime(const SYSTEMTIME& time) {
    QDateTimeEdit* picker = pickerOf(widget());
    const QDateTime value = qtTime(time);
    if (!picker || !value.isValid()) {
        return false;
    }
    const QSignalBlocker blocker(picker);
    picker->setDateTime(value);
    return true;
}

uint32_t CDateTimeCtrl::getTime(SYSTEMTIME& time) const {
    QDateTimeEdit* picker = pickerOf(widget());
    if (!picker) {
        return GDT_NONE;
    }
    time = systemTime(picker->dateTime());
    return GDT_VALID;
}

bool CDateTimeCtrl::setRange(const SYSTEMTIME& earliest, const SYSTEMTIME& latest) {
    QDateTimeEdit* picker = pickerOf(widget());
    const QDateTime from = qtTime(earliest);
    const QDateTime to = qtTime(latest);
    // The range is checked before the picker is touched, so a refused call changes nothing. Equal
    // ends are accepted.
    if (!picker || !from.isValid() || !to.isValid() || to < from) {
        return false;
    }
    // Qt moves a value outside the new range to its nearer end; with the signals blocked the
    // parent is not told of that.
    const QSignalBlocker blocker(picker);
    picker->setDateTimeRange(from, to);
    return true;
}

} // namespace platform::ui

/*
 * Keeps one table, built on first use, that ties each class name to the functions making its
 * widget and its window object. makeControlObject walks that table by name and falls back to a
 * plain CWnd.
 */
#include "platform/ui/StandardClasses.h"

#include <QString>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"

namespace platform::ui {
namespace {
// The control must offer kClassName, a static makeWidget and a default constructor.
template <class Control> StandardClass standard() {
    return StandardClass{Control::kClassName, &Control::makeWidget,
                         [] { return std::make_unique<Control>(); }};
}
} // namespace

const std::vector<StandardClass>& standardClasses() {
    // The dialog class is written out by hand because its object is a plain CWnd, not a CDialog.
    static const std::vector<StandardClass> classes = {
        standard<CButton>(),
        standard<CStatic>(),
        standard<CEdit>(),
        standard<CComboBox>(),
        standard<CListBox>(),
        standard<CListCtrl>(),
        standard<CTreeCtrl>(),
        standard<CTabCtrl>(),
        standard<CProgressCtrl>(),
        standard<CDateTimeCtrl>(),
        StandardClass{CDialog::kClassName, &CDialog::makeWidget, [] { return std::make_unique<CWnd>(); }},
    };
    return classes;
}

std::unique_ptr<CWnd> makeControlObject(const std::wstring& className) {
    const QString name = QString::fromStdWString(className);
    for (const StandardClass& standardClass : standardClasses()) {
        // Compared through QString to ignore case, so "Static" finds "STATIC".
        if (name.compare(QString::fromStdWString(standardClass.name), Qt::CaseInsensitive) == 0) {
            return standardClass.makeObject();
        }
    }
    return std::make_unique<CWnd>();
}

} // namespace platform::ui

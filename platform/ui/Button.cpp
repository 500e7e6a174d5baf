/*
 * Builds the Qt widget behind a system-style button and keeps its check state by Windows rules.
 * makeWidget picks the widget from the style, and the automatic flag it passes on decides whether
 * a click changes the state or leaves that to the program. On a click Qt first calls
 * nextCheckState and then emits clicked, so the new state can already be read when the parent gets
 * BN_CLICKED. The CButton methods go by the type of the widget they find, not by the style.
 */
#include "platform/ui/Button.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
uint32_t kindOf(uint32_t style) {
    return style & BS_TYPEMASK;
}

bool isAutomatic(uint32_t kind) {
    return kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// Windows cycles a three-state box unchecked, checked, indeterminate.
class CheckWidget : public WndWidget<QCheckBox> {
public:
    CheckWidget(CWnd& owner, bool automatic) : WndWidget<QCheckBox>(owner), _automatic(automatic) {}

protected:
    // The whole window takes the click, as the system's button does.
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
    // Replaces Qt's own cycle, which goes from unchecked to partly checked first; a non-automatic
    // box stays as it is until setCheck changes it.
    void nextCheckState() override {
        if (!_automatic) {
            return;
        }
        if (!isTristate()) {
            setChecked(!isChecked());
            return;
        }
        const Qt::CheckState state = checkState();
        setCheckState(state == Qt::Unchecked ? Qt::Checked
                      : state == Qt::Checked ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
    }

private:
    bool _automatic;
};

// A radio button whose exclusivity follows the WS_GROUP ranges instead of Qt's rule of one per
// parent.
class RadioWidget : public WndWidget<QRadioButton> {
public:
    RadioWidget(CWnd& owner, bool automatic) : WndWidget<QRadioButton>(owner), _automatic(automatic) {
        // Qt's exclusivity would span the parent's radio buttons and would not let clearGroup
        // uncheck the checked one.
        setAutoExclusive(false);
    }

protected:
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
    void nextCheckState() override {
        if (!_automatic) {
            return;
        }
        setChecked(true);
        clearGroup();
    }

private:
    // The siblings of this button's group, in creation order.
    void clearGroup() {
        QWidget* parent = parentWidget();
        if (!parent) {
            return;
        }
        std::vector<QWidget*> siblings;
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            CWnd* window = widget ? CWnd::fromWidget(widget) : nullptr;
            // Keeps only a window's own widget, so that each window counts once.
            if (window && window->widget() == widget) {
                siblings.push_back(widget);
            }
        }
        const auto self = std::find(siblings.begin(), siblings.end(), this);
        if (self == siblings.end()) {
            return;
        }
        auto startsGroup = [](QWidget* widget) {
            return (CWnd::fromWidget(widget)->getStyle() & WS_GROUP) != 0;
        };
        // Walks back to the nearest WS_GROUP control, this button included, or to the first
        // sibling. With A B C D E and the style on A and D, a click on C starts at A, clears A and
        // B and stops at D.
        auto first = self;
        while (first != siblings.begin() && !startsGroup(*first)) {
            --first;
        }
        for (auto it = first; it != siblings.end(); ++it) {
            if (it != first && startsGroup(*it)) {
                break;
            }
            auto* radio = dynamic_cast<RadioWidget*>(*it);
            // Non-automatic radio buttons in the range keep their state, as the program manages
            // them.
            if (radio && radio != this && radio->_automatic) {
                radio->setChecked(false);
            }
        }
    }

    bool _automatic;
};
} // namespace

QWidget* CButton::makeWidget(CWnd& owner) {
    const uint32_t kind = kindOf(owner.getStyle());
    QAbstractButton* button = nullptr;
    switch (kind) {
    case BS_GROUPBOX:
        // A QGroupBox is no QAbstractButton, so it returns before the click connection.
        return new WndWidget<QGroupBox>(owner);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* check = new CheckWidget(owner, isAutomatic(kind));
        check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        button = check;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        button = new RadioWidget(owner, isAutomatic(kind));
        break;
    default:
        button = new WndWidget<QPushButton>(owner);
        break;
    }
    // owner is captured by reference, so it must outlive the button; the connection ends with the
    // button.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [&owner] { owner.notifyParentCommand(BN_CLICKED); });
    return button;
}

bool CButton::create(const std::wstring& text, uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, text, style, rect, parent, id);
}

int CButton::getCheck() const {
    if (auto* check = qobject_cast<QCheckBox*>(widget())) {
        const Qt::CheckState state = check->checkState();
        return state == Qt::Checked            ? BST_CHECKED
               : state == Qt::PartiallyChecked ? BST_INDETERMINATE
                                               : BST_UNCHECKED;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget())) {
        return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    return BST_UNCHECKED;
}

// Emits no clicked signal, so the parent gets no BN_CLICKED; checking a radio button here leaves
// the others of its group alone.
void CButton::setCheck(int state) {
    if (auto* check = qobject_cast<QCheckBox*>(widget())) {
        check->setCheckState(state == BST_CHECKED         ? Qt::Checked
                             : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget())) {
        radio->setChecked(state == BST_CHECKED);
    }
}

// Takes the same path as a mouse click, including nextCheckState and BN_CLICKED; Qt ignores it on
// a disabled button.
void CButton::click() {
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
        button->click();
    }
}

} // namespace platform::ui

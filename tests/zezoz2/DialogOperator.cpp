/*
 * Operates dialogs, message boxes and menus while the code under test waits inside them. A timer
 * looks for the window in front, and a new one takes the next queued step, so steps must be queued
 * in the order the windows appear. The static helpers find controls by their ID and act on them
 * through Qt.
 */
#include "DialogOperator.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <QTextEdit>

#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

using platform::ui::CWnd;

// A zero interval fires whenever the event loop is idle, including the nested loop of a modal
// window, which is where the caller is stuck.
DialogOperator::DialogOperator() {
    QObject::connect(&_timer, &QTimer::timeout, [this] { look(); });
    _timer.start(0);
}

QWidget* DialogOperator::item(QWidget* dialog, uint32_t id) {
    return CWnd::fromWidget(dialog)->getDlgItem(id)->widget();
}

// An editable combo box is typed into through its line edit. The old content is removed first, so
// the keys replace it.
void DialogOperator::type(QWidget* dialog, uint32_t id, const QString& text) {
    QWidget* control = item(dialog, id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        control = combo->lineEdit();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
        edit->del();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->clear();
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->clear();
    }
    QTest::keyClicks(control, text);
    platform::ui::pumpMessages();
}

void DialogOperator::click(QWidget* dialog, uint32_t id) {
    qobject_cast<QAbstractButton*>(item(dialog, id))->click();
    platform::ui::pumpMessages();
}

bool DialogOperator::enabled(QWidget* dialog, uint32_t id) {
    return item(dialog, id)->isEnabled();
}

QString DialogOperator::text(QWidget* dialog, uint32_t id) {
    return QString::fromStdWString(CWnd::fromWidget(dialog)->getDlgItem(id)->getWindowText());
}

DialogOperator::Step DialogOperator::answerBox() {
    return [](QWidget* box) { qobject_cast<QMessageBox*>(box)->buttons().front()->click(); };
}

// The entry must match the action's text exactly and be enabled. Otherwise the test fails and the
// menu is closed, so that its loop does not wait forever.
DialogOperator::Step DialogOperator::choose(const std::wstring& entry) {
    return [entry](QWidget* widget) {
        auto* menu = qobject_cast<QMenu*>(widget);
        for (QAction* action : menu->actions()) {
            if (action->text().toStdWString() == entry && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE_AT(__FILE__, __LINE__);
        menu->close();
    };
}

void DialogOperator::look() {
    // A popup is tried first because a menu can be open above a modal dialog.
    QWidget* modal = QApplication::activePopupWidget();
    if (!modal) {
        modal = QApplication::activeModalWidget();
    }
    // Without a queued step the window is not marked as handled, so a step added later can still
    // answer it.
    if (!modal || !modal->isVisible() || _steps.empty() ||
        std::find(_handled.begin(), _handled.end(), modal) != _handled.end()) {
        return;
    }
    _handled.emplace_back(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        _boxes.push_back(box->text().toStdWString());
    }
    // Taken off the queue before it runs, because the step may open another window that needs the
    // next one.
    Step step = std::move(_steps.front());
    _steps.pop_front();
    // Runs after look() has returned, so a step that blocks in a new modal window does not hold
    // this call open. The QPointer turns null if the window is deleted first.
    QTimer::singleShot(0, [step, target = QPointer<QWidget>(modal)] {
        if (target) {
            step(target);
        }
    });
}

/*
 * Shows a Windows-style message box through QMessageBox. The type value is split into bit fields:
 * the low four bits choose the buttons, the next four the icon, and higher bits the default button
 * and topmost state. Each Qt button is paired with its Windows answer, and after the modal run the
 * clicked button is looked up in those pairs. Whether the box can be cancelled follows from its
 * buttons and has to be settled before it is shown.
 */
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/ui/StandardTexts.h"

namespace platform::ui {
namespace {
struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

// The program's text of a button, by its answer.
std::wstring buttonText(int answer) {
    switch (answer) {
    case IDOK: return standardText(StandardText::Ok);
    case IDCANCEL: return standardText(StandardText::Cancel);
    case IDYES: return standardText(StandardText::Yes);
    case IDNO: return standardText(StandardText::No);
    case IDABORT: return standardText(StandardText::Abort);
    case IDRETRY: return standardText(StandardText::Retry);
    // Of the answers that buttonsOf() hands out, only IDIGNORE gets here.
    default: return standardText(StandardText::Ignore);
    }
}

// The order of the entries matters: MB_DEFBUTTON2 and MB_DEFBUTTON3 count along it, and the first
// entry is the last-resort answer. A kind without a case gets a lone OK button.
std::vector<ButtonSpec> buttonsOf(uint32_t kind) {
    switch (kind) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// A box without a way to cancel ignores Escape and the close button, as the system's does.
class Box : public QMessageBox {
public:
    explicit Box(QWidget* parent) : QMessageBox(parent) {}
    // Read by both event handlers below, so messageBox() sets it before exec().
    bool cancellable = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Without this Qt would pick an escape button by role when none is set: No in a Yes/No
        // box, Abort in an Abort/Retry/Ignore box.
        if (!cancellable && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!cancellable) {
            // Ignoring the event refuses the close, so the box stays up until a button is clicked.
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

QMessageBox::Icon iconOf(uint32_t type) {
    // Only bits 4 to 7 name the icon: for 0x34 (MB_YESNO with MB_ICONWARNING) the mask leaves
    // 0x30, a warning.
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int messageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, uint32_t type) {
    // The box is parented to the top-level window that contains the owner, even when the owner is
    // a child control.
    Box box(owner && owner->widget() ? owner->widget()->window() : nullptr);
    box.setWindowTitle(QString::fromStdWString(caption));
    box.setText(QString::fromStdWString(text));
    box.setIcon(iconOf(type));
    box.setWindowModality(Qt::ApplicationModal);
    if (type & MB_TOPMOST) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    const std::vector<ButtonSpec> specs = buttonsOf(type & 0xF);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const ButtonSpec& spec : specs) {
        QAbstractButton* button = box.addButton(spec.button);
        const std::wstring text = buttonText(spec.answer);
        // An empty program text leaves the button with Qt's own label.
        if (!text.empty()) {
            button->setText(QString::fromStdWString(text));
        }
        // Qt may lay the buttons out in the platform's order, so this list keeps the order of the
        // specs for the default button.
        buttons.emplace_back(button, spec.answer);
    }
    const size_t defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // MB_DEFBUTTON3 on a box of two buttons gives index 2, which is out of range, so no default is
    // set.
    if (defaultIndex < buttons.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));
    }
    std::pair<QAbstractButton*, int> escape{nullptr, 0};
    for (const auto& entry : buttons) {
        // Cancel is the way out where there is one, and a lone OK serves as well. MB_RETRYCANCEL
        // gets Cancel and MB_OK gets OK, while MB_YESNO finds none and so cannot be cancelled.
        if (entry.second == IDCANCEL || (buttons.size() == 1 && entry.second == IDOK)) {
            escape = entry;
        }
    }
    box.cancellable = escape.first != nullptr;
    if (escape.first) {
        box.setEscapeButton(escape.first);
    }
    box.exec();
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) {
            return answer;
        }
    }
    // Reached when the box ended without a click on one of its buttons. The answer is then the
    // escape button's, or the first button's where there is none, such as IDABORT for
    // MB_ABORTRETRYIGNORE.
    return escape.first ? escape.second : specs.front().answer;
}

} // namespace platform::ui

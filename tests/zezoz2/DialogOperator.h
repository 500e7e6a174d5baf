#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Runs one step for each new modal window or pop-up menu as it comes up (a dialog, a message box, whose text
// is kept, or a menu), from its own timer, so that it also serves windows opened inside another step.
class DialogOperator {
public:
    using Step = std::function<void(QWidget*)>;
    DialogOperator();

    void then(Step step) { _steps.push_back(std::move(step)); }
    const std::vector<std::wstring>& boxes() const { return _boxes; }
    bool done() const { return _steps.empty(); }

    // The controls of a dialog by identifier.
    static QWidget* item(QWidget* dialog, uint32_t id);
    // Types into an edit or an editable combo box as a keyboard would, after emptying it; then the
    // notifications it posted are handled (click too).
    static void type(QWidget* dialog, uint32_t id, const QString& text);
    static void click(QWidget* dialog, uint32_t id);
    static bool enabled(QWidget* dialog, uint32_t id);
    static QString text(QWidget* dialog, uint32_t id);
    // Steps: a box answered with its first button; a menu's entry of the text chosen.
    static Step answerBox();
    static Step choose(const std::wstring& entry);

private:
    void look();

    QTimer _timer;
    std::deque<Step> _steps;
    std::vector<std::wstring> _boxes;
    // Every window a step was run for; a window is served once.
    std::vector<QPointer<QWidget>> _handled;
};

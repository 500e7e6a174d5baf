#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Dialog.h"
#include "support/TempDir.h"

// The display settings, the log viewer and the debug dialog on their own: a program folder whose theme
// names the edition, the built language files, a settings store and both logs in a folder of the test.
class SettingsWindowFixture : public ::testing::Test {
protected:
    explicit SettingsWindowFixture(const std::string& brand = "DIVEZ11");
    ~SettingsWindowFixture() override;

    // Switches the language tables and the fonts.
    static void useLanguage(int32_t languageId);
    // Runs the dialog modally with the step in its loop; the step closes it.
    static intptr_t runWith(platform::ui::CDialog& dialog, std::function<void()> step);
    // Presses an enabled button of a window: its command reaches the window at once.
    static void click(platform::ui::CWnd& window, uint32_t id);
    // Answers the next modal window (a message box or a file dialog) by the step, once it shows.
    static void whenModal(std::function<void(QWidget&)> step);
    // The next message box: its text, answered with its first button.
    static void answerBox(std::wstring& text);
    // The save dialog answered with the file; then runs once it is answered.
    static void saveAs(const std::string& path, std::function<void()> then = nullptr);
    static std::string png(const std::string& name);

    // System-log entries written straight into the log file in one transaction, then the logger reopened.
    void writeSystemLog(int32_t count, int32_t type, const std::string& messagePrefix);

    TempDir _folder;
};

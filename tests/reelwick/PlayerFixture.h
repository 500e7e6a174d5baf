#pragma once

#include <QImage>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reelwick/ReelwickDlg.h"
#include "support/TempDir.h"

// The player's window over a backup, made in the test process with the local-only control registered
// for a user of the test's own; the window is modeless, so the test drives it by pumping its messages.
class PlayerFixture {
public:
    PlayerFixture();
    ~PlayerFixture();

    TempDir& folder() { return _folder; }
    // How often the control has fired the event so far.
    int fired(DISPID id) const;
    // Opens the window with the command line's arguments after the program's name.
    ReelwickDlg& open(const std::vector<std::wstring>& arguments);
    ReelwickDlg& dialog() { return *_dialog; }
    void close();

    // Pumps the thread's messages until done answers true; false after the timeout.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Runs step from the event loop after the interval, and again after each interval until it answers
    // true. Each round holds its own copy of step, so nothing of it is left once it has answered true.
    static void retryFromLoop(std::chrono::milliseconds interval, std::function<bool()> step);
    // The message box shown next: its text, answered with its first button (or the one of the text).
    // A picture of the box is saved under the name when one is given. A later call, or the fixture's end,
    // stops an answer still waiting.
    void answerNextBox(const std::wstring& button = L"", const std::string& picture = "");
    // Stops an answer still waiting for its box.
    void stopAnswering() { _answer.reset(); }
    const std::vector<std::wstring>& boxTexts() const { return _boxTexts; }
    const std::vector<std::wstring>& boxTitles() const { return _boxTitles; }
    // The button texts of each box answered, in order.
    const std::vector<std::vector<std::wstring>>& boxButtons() const { return _boxButtons; }
    std::string pngPath(const std::string& name) const;
    // The player as the screen shows it: its window with the visible windows over it (the control's
    // message boards), their magenta key transparent.
    QImage screen();
    // Whether a window other than the player's shows over it.
    bool hasWindowOver() const;

private:
    TempDir _folder;
    std::unique_ptr<ReelwickDlg> _dialog;
    std::vector<std::wstring> _boxTexts;
    std::vector<std::wstring> _boxTitles;
    std::vector<std::vector<std::wstring>> _boxButtons;
    std::map<DISPID, int> _fired;
    std::shared_ptr<int> _answer;
};

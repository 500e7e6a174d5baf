#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "support/TempDir.h"

// What a panel sent or posted to its parent among the main window's panel messages.
struct PanelMessage {
    uint32_t message;
    uintptr_t wParam;
    std::wstring label;
    bool operator==(const PanelMessage&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PanelMessage& message);

// The main window as a panel meets it: it records messages 0x516 to 0x521 and the search panels' hide
// request 0x506, and answers 0x519 by the hook.
class PanelParent : public uikit_test::Parent {
public:
    PanelParent() : uikit_test::Parent(700, 600) {}
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;
    std::vector<PanelMessage> panelMessages;
    std::function<void()> onPresetLabels;
};

// Runs steps on top-level windows once they show, as an operator answers the modal loops they run.
class ShownWindows {
public:
    // Runs the step once on the first visible top-level window of the type.
    template <class T> void when(std::function<void(T&)> step) {
        whenAny([step](platform::ui::CWnd& window) {
            if (auto* typed = dynamic_cast<T*>(&window)) {
                step(*typed);
                return true;
            }
            return false;
        });
    }
    // The step answers whether it took the window.
    void whenAny(std::function<bool(platform::ui::CWnd&)> step);

private:
    std::vector<std::unique_ptr<QTimer>> _watchers;
};

// Clicks the item of the text in the next popup menu that shows (scrolling it into view), after noting the
// texts of all its items (and its picture, when named); a menu without it is closed by a click outside.
void pickMenuItem(ShownWindows& windows, const std::wstring& text, std::vector<std::wstring>* shown = nullptr,
                  const std::string& picture = {});

// The main program's theme under an edition's brand, a language and a user with the given rights.
class PanelTest : public ::testing::Test {
protected:
    static constexpr uint32_t kAllRights = 0xFFFFFFFFu;
    static constexpr int32_t kEnglish = 1033;
    static constexpr int32_t kKorean = 1042;

    PanelTest();
    ~PanelTest() override;

    void useEdition(const std::string& brand, int32_t language = kEnglish, uint32_t rights = kAllRights);
    template <class T> void whenShown(std::function<void(T&)> step) { _shown.when<T>(std::move(step)); }
    static QImage png(platform::ui::CWnd& window, const std::string& name);

    TempDir _folder;
    PanelParent* _parent = nullptr;

    ShownWindows _shown;

private:
    std::unique_ptr<PanelParent> _ownParent;
};

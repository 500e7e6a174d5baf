#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QTimer>

#include <functional>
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

// The main window as a panel meets it: it records messages 0x516 to 0x521 and answers 0x519 by the hook.
class PanelParent : public uikit_test::Parent {
public:
    PanelParent() : uikit_test::Parent(700, 600) {}
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;
    std::vector<PanelMessage> panelMessages;
    std::function<void()> onPresetLabels;
};

// The main program's theme under an edition's brand, a language and a user with the given rights.
class PanelTest : public ::testing::Test {
protected:
    static constexpr uint32_t kAllRights = 0xFFFFFFFFu;
    static constexpr int32_t kEnglish = 1033;
    static constexpr int32_t kKorean = 1042;

    PanelTest();
    ~PanelTest() override;

    void useEdition(const std::string& brand, int32_t language = kEnglish, uint32_t rights = kAllRights);
    // Runs the step on the first visible top-level window of the type once it shows (a modal loop).
    template <class T> void whenShown(std::function<void(T&)> step) {
        whenShownAny([step](platform::ui::CWnd& window) {
            if (auto* typed = dynamic_cast<T*>(&window)) {
                step(*typed);
                return true;
            }
            return false;
        });
    }
    void whenShownAny(std::function<bool(platform::ui::CWnd&)> step);
    static QImage png(platform::ui::CWnd& window, const std::string& name);

    TempDir _folder;
    PanelParent* _parent = nullptr;

private:
    std::vector<std::unique_ptr<QTimer>> _watchers;
    std::unique_ptr<PanelParent> _ownParent;
};

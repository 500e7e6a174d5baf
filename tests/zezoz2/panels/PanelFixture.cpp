/*
 * Gives the panel tests a recording parent window, a themed environment and a way to answer
 * windows that open while a test call is still running. useEdition loads theme, language, fonts
 * and user rights into process-wide singletons and then creates the parent, so a panel has to be
 * created after it. A test arms its steps on ShownWindows first and triggers the panel second;
 * timers then run those steps inside the event loop of the menu or dialog. What the panel reports
 * collects in the parent's message list, which the test compares.
 */
#include "PanelFixture.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>

#include "appdata/Authorizer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "support/FileText.h"
#include "uikit/ControlClasses.h"
#include "uikit/PopupMenu.h"

#include <QTest>

namespace fs = std::filesystem;
using namespace platform::ui;
using namespace uikit_test;
using platform::gfx::CRect;

std::ostream& operator<<(std::ostream& out, const PanelMessage& message) {
    return out << std::hex << "0x" << message.message << "(0x" << message.wParam << std::dec << ", \""
               << platform::sys::wideToUtf8(message.label) << "\")";
}

LRESULT PanelParent::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if ((message < 0x516 || message > 0x521) && message != 0x506) {
        return uikit_test::Parent::windowProc(message, wParam, lParam);
    }
    // The label of a 0x516 is copied out of its pointer at once, and a zero lParam leaves it
    // empty. For the other recorded messages "1" merely marks a non-zero lParam.
    PanelMessage sent{message, wParam, L""};
    if (message == 0x516 && lParam != 0) {
        sent.label = reinterpret_cast<const wchar_t*>(lParam);
    } else if (message != 0x516) {
        sent.label = lParam ? L"1" : L"";
    }
    // Recorded before the hook runs, so messages the hook causes come after the 0x519. The hook
    // finishes before this call returns.
    panelMessages.push_back(sent);
    if (message == 0x519 && onPresetLabels) {
        onPresetLabels();
    }
    return 0;
}

PanelTest::PanelTest() {
    uikit_test::registerClasses();
    registerControlClasses();
}

PanelTest::~PanelTest() {
    // The parent goes while theme and language are still loaded; the singletons are emptied
    // afterwards, so the next test does not inherit them.
    _ownParent.reset();
    OemIdentifier::getInstance()->release();
    LanguageIdentifier::getInstance()->clear();
}

void PanelTest::useEdition(const std::string& brand, int32_t language, uint32_t rights) {
    // The built themes with the main program's under the edition's brand word.
    const fs::path copy = _folder.file("lnf-" + brand);
    const fs::path theme = copy / "zezoz2";
    if (!fs::exists(copy)) {
        fs::copy(fs::path(DVR_BIN_DIR) / "lnf", copy, fs::copy_options::recursive);
        std::string xml = readFileText((theme / "Lnf.xml").string());
        // 13 is the length of oem="DIVEZ11". If the theme lacks that text, find gives npos and
        // replace throws std::out_of_range.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
        writeFileText((theme / "Lnf.xml").string(), xml);
    }
    OemIdentifier::getInstance()->release();
    OemFactory factory;
    OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(theme.string()));
    LanguageIdentifier::getInstance()->clear();
    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
    LanguageIdentifier::getInstance()->setLanguage(language);
    FontFactory::getInstance()->initialize(platform::sys::utf8ToWide(theme.string()));
    FontFactory::getInstance()->setLanguage(language);
    User& user = Authorizer::getInstance()->user();
    user.setName("Tester");
    user.setAuthority(rights);
    // Replaces any earlier parent, so each call starts with no recorded messages and no hook.
    _ownParent = std::make_unique<PanelParent>();
    _parent = _ownParent.get();
}

void ShownWindows::whenAny(std::function<bool(CWnd&)> step) {
    auto watcher = std::make_unique<QTimer>();
    QTimer* timer = watcher.get();
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            CWnd* window = widget->isVisible() ? CWnd::fromWidget(widget) : nullptr;
            if (window && step(*window)) {
                timer->stop();
                return;
            }
        }
    });
    timer->start(5);
    // Keeps the timer alive after this function returns. A step that takes no window goes on
    // polling until the ShownWindows is destroyed.
    _watchers.push_back(std::move(watcher));
}

QImage PanelTest::png(CWnd& window, const std::string& name) {
    return uikit_test::render(window, "panels_" + name);
}

void pickMenuItem(ShownWindows& windows, const std::wstring& text, std::vector<std::wstring>* shown,
                  const std::string& picture) {
    windows.when<PopupMenu>([text, shown, picture](PopupMenu& menu) {
        if (!picture.empty()) {
            uikit_test::render(menu, "panels_" + picture);
        }
        for (int32_t i = 0; i < menu.getItemCount(); ++i) {
            if (shown) shown->push_back(menu.findItem(i, true)->text);
        }
        // A second pass, because the click ends the step and would cut the noted texts short.
        for (int32_t i = 0; i < menu.getItemCount(); ++i) {
            const PopupMenuItem* item = menu.findItem(i, true);
            if (item->text == text) {
                // An item below the ten in view scrolls in while the mouse rests on the lower band.
                if (menu.isScrolling() && i >= menu.getFirstVisible() + PopupMenu::kVisibleItems) {
                    // With "..." at index 16 and first visible 0, 16 >= 0 + 10, so the mouse rests
                    // here until first visible is 7 and 16 < 17.
                    const CRect band = menu.getDownBand();
                    mouseMove(menu, QPoint(band.left + band.width() / 2, band.top + band.height() / 2));
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return i < menu.getFirstVisible() + PopupMenu::kVisibleItems; }, 5000));
                }
                const CRect r = item->rect();
                mouseClick(menu, QPoint(r.left + r.width() / 2, r.top + r.height() / 2));
                return;
            }
        }
        mouseClick(menu, QPoint(-5, -5));
    });
}

// The display page in a host dialog and the date and time dialog: loading, defaults, saving, the edition's
// controls, typed sizes and crafted stored values.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include <cwchar>

#include "fixtures/DisplayHost.h"
#include "fixtures/SettingsWindowFixture.h"
#include "appdata/ISetupListener.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Window.h"
#include "support/SqliteShell.h"
#include "uikit/AbstractSetupDialog.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/setup/DateTimeOSDSetupDialog.h"
#include "zezoz2/dialogs/setup/DisplaySetupPage.h"
#include "zezoz2/dialogs/setup/FontSizeField.h"

using namespace platform::ui;

namespace {
// Drives the display page and the date and time dialog through their real controls, then compares
// what they show with what the settings file holds. A test fills the store if it needs to, runs a
// host with a step passed to runWith, and checks the results after the host has closed. read()
// turns the controls into a Shown, while storedDisplayKeys() and keys() or defaults() give the
// stored and expected text in one order. A step has to end its dialog, and the answer to a nested
// dialog or box is set up before the click that opens it. Recorders are local objects, so they are
// removed from Setup before they go out of scope.
class GroupRecorder : public ISetupListener {
public:
    void onSetupChanged(int32_t groups) override { told.push_back(groups); }
    std::vector<int32_t> told;
};

// What the page shows.
struct Shown {
    bool aspect, alpha, acceleration, overlay;
    int drawMode;
    bool hwDecoding, hwEnabled;
    intptr_t language;
    int dateFormat, timeFormat;
    std::wstring titleSize;
    int treeFont;
    bool showAddress;
    bool osdShown, titleShown, treeShown, addressShown, hwShown;
};

// Both std::tie lists must name the same fields in the same order. A field added to Shown but not
// added here would differ without failing a test.
bool operator==(const Shown& a, const Shown& b) {
    return std::tie(a.aspect, a.alpha, a.acceleration, a.overlay, a.drawMode, a.hwDecoding, a.hwEnabled, a.language,
                    a.dateFormat, a.timeFormat, a.titleSize, a.treeFont, a.showAddress, a.osdShown, a.titleShown,
                    a.treeShown, a.addressShown, a.hwShown) ==
           std::tie(b.aspect, b.alpha, b.acceleration, b.overlay, b.drawMode, b.hwDecoding, b.hwEnabled, b.language,
                    b.dateFormat, b.timeFormat, b.titleSize, b.treeFont, b.showAddress, b.osdShown, b.titleShown,
                    b.treeShown, b.addressShown, b.hwShown);
}

// Lets a failed EXPECT_EQ print readable values instead of raw bytes. Flags print as 0 or 1 run
// together, so a page with its five edition controls visible ends in "shown 11111". The wide title
// size is narrowed character by character, which is enough for digits.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.aspect << s.alpha << s.acceleration << s.overlay << " draw " << s.drawMode << " hw "
               << s.hwDecoding << s.hwEnabled << " language " << s.language << " date " << s.dateFormat << " time "
               << s.timeFormat << " title " << std::string(s.titleSize.begin(), s.titleSize.end()) << " tree "
               << s.treeFont << " address " << s.showAddress << " shown " << s.osdShown << s.titleShown
               << s.treeShown << s.addressShown << s.hwShown;
}

class DisplaySetupPageTest : public SettingsWindowFixture {
protected:
    // Tests that name no brand run as LARCH, and several of them count on its defaults: date
    // format 2, time format 1 and language 1041.
    explicit DisplaySetupPageTest(const std::string& brand = "LARCH") : SettingsWindowFixture(brand) {}

    // The cast is unchecked and the item is dereferenced at once, so the id must belong to a
    // button that exists on this page. combo() has the same rule for combo boxes.
    static CButton& button(CWnd& page, uint32_t id) { return *static_cast<CButton*>(page.getDlgItem(id)); }
    static CComboBox& combo(CWnd& page, uint32_t id) { return *static_cast<CComboBox*>(page.getDlgItem(id)); }
    static bool checked(CWnd& page, uint32_t id) { return button(page, id).getCheck() == BST_CHECKED; }
    // isVisibleTo asks whether the control would show once the page does, so a control hidden by
    // the page counts as hidden whatever the state of the host window.
    static bool shown(CWnd& page, uint32_t id) { return page.getDlgItem(id)->widget()->isVisibleTo(page.widget()); }
    // Chooses an entry as the operator does: the selection, then its notice.
    static void choose(CWnd& page, uint32_t id, int entry) {
        combo(page, id).setCurSel(entry);
        // As in Win32, the control id travels in the low word and the notice code in the high
        // word. The notice follows the selection so that a handler reading the list finds the new
        // entry.
        page.windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), CBN_SELCHANGE), 0);
    }
    // Flips the check first and then sends the click notice, so the page sees the new state. Two
    // calls put a check box back. On an unchecked tree font button one call selects it.
    static void toggle(CWnd& page, uint32_t id) {
        button(page, id).setCheck(checked(page, id) ? BST_UNCHECKED : BST_CHECKED);
        page.windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0);
    }
    // Takes a snapshot of the controls. The braces fill Shown by position, so the values must stay
    // in the order of its fields, and the run of bools would let a swap compile unnoticed.
    static Shown read(DisplaySetupPage& page) {
        using P = DisplaySetupPage;
        // The selection is negative when no entry is chosen. Item data is then not asked for and
        // the language is reported as -1, as happens for LARCH, whose 1041 has no entry.
        const int languageEntry = combo(page, P::kLanguageList).getCurSel();
        int tree = -1;
        // The three tree font buttons have consecutive ids. The result is the index of the last
        // checked one, or -1 when none is checked.
        for (int i = 0; i < 3; ++i) {
            tree = checked(page, P::kFirstTreeFont + i) ? i : tree;
        }
        return {checked(page, P::kAspectRatioCheck), checked(page, P::kAlphaBlendingCheck),
                checked(page, P::kAccelerationCheck), checked(page, P::kOverlayCheck),
                combo(page, P::kDrawModeList).getCurSel(), checked(page, P::kHwDecodingCheck),
                page.getDlgItem(P::kHwDecodingCheck)->isWindowEnabled(),
                languageEntry < 0 ? -1 : static_cast<intptr_t>(combo(page, P::kLanguageList).getItemData(languageEntry)),
                combo(page, P::kDateFormatList).getCurSel(), combo(page, P::kTimeFormatList).getCurSel(),
                combo(page, P::kTitleSizeCombo).getWindowText(), tree, checked(page, P::kShowAddressCheck),
                shown(page, P::kOsdButton), shown(page, P::kTitleSizeCombo), shown(page, P::kFirstTreeFont),
                shown(page, P::kShowAddressCheck), shown(page, P::kHwDecodingCheck)};
    }
    // The fifteen keys as the settings file holds them, "key=value" in the table's order.
    std::string storedDisplayKeys() {
        // The store is closed while the shell reads the file and opened again before returning, so
        // callers can go on using Setup. The edition test calls this with a recorder already added
        // and still expects its notices afterwards.
        Setup::getInstance()->close();
        // Sorting by key gives the same order as the std::map in keys() and the fixed text in
        // defaults(), so the results can be compared as whole strings.
        const std::string rows = sqliteShell(_folder.file("setup.db"),
                                             "SELECT key || '=' || value FROM setup WHERE key LIKE 'display/%' "
                                             "AND key <> 'display/Font' ORDER BY key;");
        Setup::getInstance()->open(_folder.file("setup.db"));
        return rows;
    }
    // Sets the text without sending a notice, so the tests that use it depend on the page reading
    // the box when it saves.
    static void typeTitleSize(DisplaySetupPage& page, const std::wstring& text) {
        combo(page, DisplaySetupPage::kTitleSizeCombo).setWindowText(text);
    }
    // The map sorts the pairs, so callers may list them in whatever order reads best. A key given
    // twice keeps its last value. Every pair becomes one line with its own line end, like a row
    // from the shell.
    static std::string keys(const std::vector<std::pair<const char*, std::string>>& values) {
        std::map<std::string, std::string> sorted;
        for (const auto& [key, value] : values) {
            sorted[key] = value;
        }
        std::string text;
        for (const auto& [key, value] : sorted) {
            text += key + "=" + value + "\n";
        }
        return text;
    }
};

// The store as a new one holds it, with the edition's language and formats.
std::string defaults(const std::string& language, const std::string& date, const std::string& time) {
    // The language and the two formats vary by edition and the other twelve values are the same
    // for the three editions tested. The mask of -1 has every bit set, so nothing is hidden at
    // first.
    return "display/AlphaBlending=1\ndisplay/AspectRatio=1\ndisplay/DateFormat=" + date +
           "\ndisplay/DateTimeFontSize=12\ndisplay/DateTimePosition=4\ndisplay/Hwaccel=0\ndisplay/Language=" +
           language + "\ndisplay/OSDVisibilityMask=-1\ndisplay/ShowAddressTreeSite=1\ndisplay/TimeFormat=" + time +
           "\ndisplay/TitleFontSize=12\ndisplay/TreeFontSize=0\ndisplay/VideoAcceleration=1\ndisplay/VideoDrawMode=1"
           "\ndisplay/VideoOverlay=1\n";
}

// One edition's expectations. The stored text is compared twice, before the page opens and after
// it is saved, because saving untouched defaults must leave the same rows.
struct EditionCase {
    const char* brand;
    Shown shown;
    std::string stored;
    // LARCH's language 1041 has no language file: the page runs in 1033 and saving switches to 1041.
    std::vector<int32_t> told;
};

class DisplayEditionTest : public DisplaySetupPageTest, public ::testing::WithParamInterface<EditionCase> {
protected:
    // GetParam() can be used this early because GoogleTest sets the parameter before it constructs
    // the test object. The brand has to reach the base constructor, which sets up the edition.
    DisplayEditionTest() : DisplaySetupPageTest(GetParam().brand) {}
};

TEST_P(DisplayEditionTest, ANewStoreShowsTheEditionsDefaultsAndSavesThemUnchanged) {
    DisplayHost host;
    std::vector<std::wstring> boxes;
    Shown atStart{};
    Shown afterDefaults{};
    GroupRecorder listener;
    Setup::getInstance()->addListener(&listener);
    // Read before the host opens, so it shows what a new store holds by itself and not what the
    // page has written.
    const std::string before = storedDisplayKeys();
    runWith(host, [&] {
        atStart = read(host.page);
        // Defaults over changed controls bring the same picture back.
        toggle(host.page, DisplaySetupPage::kAspectRatioCheck);
        // Entry 7 differs from the default of all three editions, which is 0 or 2, so
        // loadDefaults() has a real change to undo.
        choose(host.page, DisplaySetupPage::kDateFormatList, 7);
        host.page.loadDefaults();
        afterDefaults = read(host.page);
        click(host, IDOK);
    });
    Setup::getInstance()->removeListener(&listener);
    EXPECT_EQ(atStart, GetParam().shown);
    EXPECT_EQ(afterDefaults, GetParam().shown);
    EXPECT_EQ(before, GetParam().stored);
    EXPECT_EQ(storedDisplayKeys(), GetParam().stored);
    // The display group is told once even though the saved rows equal the earlier ones: notices
    // follow the save, not a difference in values.
    EXPECT_EQ(listener.told, GetParam().told);
}

// The last five flags of a case are the visibility of the date and time button, title size, tree
// font, address and hardware decoding controls. LARCH shows all five, DIVEZ11 the first and BIRCH
// none, yet hidden controls still carry their defaults, such as title size 12. The closing lambda
// names each run after its brand, which must therefore be unique and made of characters GoogleTest
// accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Editions, DisplayEditionTest,
    ::testing::Values(
        EditionCase{"DIVEZ11",
                    {true, true, true, true, 1, false, false, 1033, 0, 0, L"12", 0, true, true, false, false, false,
                     false},
                    defaults("1033", "0", "0"), {kSetupGroupDisplay}},
        EditionCase{"LARCH",
                    {true, true, true, true, 1, false, false, -1, 2, 1, L"12", 0, true, true, true, true, true, true},
                    defaults("1041", "2", "1"), {kSetupGroupDisplay, kSetupGroupLanguage}},
        EditionCase{"BIRCH",
                    {true, true, true, true, 1, false, false, 1033, 0, 0, L"12", 0, true, false, false, false, false,
                     false},
                    defaults("1033", "0", "0"), {kSetupGroupDisplay}}),
    [](const ::testing::TestParamInfo<EditionCase>& info) { return std::string(info.param.brand); });

// Changes the visible settings in one visit, saves them past the restart notice and opens a second
// page on the result. Results are carried out of the step in locals so they can be checked once
// the host has closed.
TEST_F(DisplaySetupPageTest, EveryKeyIsSavedTheRestartNoticeComesFirstAndKoreanRelabelsThePage) {
    {
        SetupBatch batch(*Setup::getInstance());
        // The hidden acceleration and overlay boxes keep what is stored.
        batch.database().setBool(kSetupVideoAcceleration, false);
        batch.database().setBool(kSetupVideoOverlay, false);
        batch.commit(0);
    }
    GroupRecorder listener;
    Setup::getInstance()->addListener(&listener);
    DisplayHost host;
    std::wstring notice;
    // Starts at a value the check does not accept, so the test fails if the notice handler does
    // not run. overlayEnabled starts as true for the same reason.
    int32_t drawModeAtNotice = -1;
    bool overlayEnabled = true;
    runWith(host, [&] {
        DisplaySetupPage& page = host.page;
        EXPECT_TRUE(renderToPng(host, png("DisplaySetupPage-en")));
        // The rows start at the top of the page.
        EXPECT_LT(page.childRect(*page.getDlgItem(DisplaySetupPage::kAspectRatioCheck)).top, 20);
        // Read before the draw mode changes, so it describes the overlay box in mode 1, the
        // default.
        overlayEnabled = page.getDlgItem(DisplaySetupPage::kOverlayCheck)->isWindowEnabled();
        toggle(page, DisplaySetupPage::kAspectRatioCheck);
        toggle(page, DisplaySetupPage::kAlphaBlendingCheck);
        // This has to come before the hardware decoding toggle: in mode 1 that box is disabled,
        // and entry 2 enables it.
        choose(page, DisplaySetupPage::kDrawModeList, 2);
        EXPECT_TRUE(page.getDlgItem(DisplaySetupPage::kHwDecodingCheck)->isWindowEnabled());
        toggle(page, DisplaySetupPage::kHwDecodingCheck);
        auto& languages = combo(page, DisplaySetupPage::kLanguageList);
        // Looks for Korean by its item data, so the test does not depend on the order of the list.
        // If no entry carried 1042, nothing would be chosen and the later language checks would
        // fail.
        for (int entry = 0; entry < languages.getCount(); ++entry) {
            if (languages.getItemData(entry) == 1042) {
                choose(page, DisplaySetupPage::kLanguageList, entry);
            }
        }
        choose(page, DisplaySetupPage::kDateFormatList, 5);
        choose(page, DisplaySetupPage::kTimeFormatList, 0);
        typeTitleSize(page, L"20");
        toggle(page, DisplaySetupPage::kFirstTreeFont + 2);
        toggle(page, DisplaySetupPage::kShowAddressCheck);
        // The date and time dialog: size 15, top left, hidden.
        whenModal([&](QWidget& modal) {
            auto* dialog = dynamic_cast<DateTimeOSDSetupDialog*>(CWnd::fromWidget(&modal));
            ASSERT_NE(dialog, nullptr);
            combo(*dialog, DateTimeOSDSetupDialog::kSizeCombo).setWindowText(L"15");
            // The position is a row of buttons counted from kFirstPosition. setCheck sends no
            // click here, so button 4, the default, is cleared by hand to leave button 0 as the
            // choice.
            button(*dialog, DateTimeOSDSetupDialog::kFirstPosition).setCheck(BST_CHECKED);
            button(*dialog, DateTimeOSDSetupDialog::kFirstPosition + 4).setCheck(BST_UNCHECKED);
            button(*dialog, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_CHECKED);
            click(*dialog, IDOK);
        });
        // This click opens the dialog and comes back when it has closed, so the handler above had
        // to be in place first. The page holds the new values from here on.
        click(page, DisplaySetupPage::kOsdButton);
        EXPECT_EQ(page.dateTimeFontSize(), 15);
        EXPECT_EQ(page.dateTimePosition(), 0);
        // Hiding clears one bit and leaves the others set: the mask goes from -1 to the complement
        // of kDateTimeBit.
        EXPECT_EQ(page.osdVisibilityMask(), ~DisplaySetupPage::kDateTimeBit);
        whenModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            notice = box->text().toStdWString();
            // Sampled while the box is still open. Finding the old mode 1 rather than the chosen 2
            // shows that the notice comes before the write.
            drawModeAtNotice = Setup::getInstance()->getInt(kSetupVideoDrawMode, -1);
            box->buttons().front()->click();
        });
        click(host, IDOK);
    });
    Setup::getInstance()->removeListener(&listener);
    EXPECT_FALSE(overlayEnabled);
    // The text is still English although Korean was chosen, so the notice is made before the
    // language switches.
    EXPECT_EQ(notice, L"The change takes effect after the program is restarted.");
    EXPECT_EQ(drawModeAtNotice, 1);
    // One notice for each group, display before language, however many keys of a group have
    // changed.
    EXPECT_EQ(listener.told, (std::vector<int32_t>{kSetupGroupDisplay, kSetupGroupLanguage}));
    EXPECT_EQ(LanguageIdentifier::getInstance()->getCurrentLanguage(), 1042);
    EXPECT_EQ(storedDisplayKeys(),
              keys({{kSetupAspectRatio, "0"}, {kSetupAlphaBlending, "0"}, {kSetupVideoAcceleration, "0"},
                    {kSetupVideoOverlay, "0"}, {kSetupVideoDrawMode, "2"}, {kSetupHwaccel, "1"},
                    {kSetupLanguage, "1042"}, {kSetupDateFormat, "5"}, {kSetupTimeFormat, "0"},
                    {kSetupDateTimeFontSize, "15"}, {kSetupDateTimePosition, "0"},
                    {kSetupOsdVisibilityMask, std::to_string(~DisplaySetupPage::kDateTimeBit)},
                    {kSetupTitleFontSize, "20"}, {kSetupTreeFontSize, "2"}, {kSetupShowAddressTreeSite, "0"}}));

    // Opened again: the stored values, in Korean.
    DisplayHost again;
    // A second host gets a new page, so these values come from the store and not from controls
    // left over from the first visit.
    Shown reopened{};
    std::wstring languageLabel;
    runWith(again, [&] {
        reopened = read(again.page);
        languageLabel = again.page.getDlgItemText(DisplaySetupPage::kLanguageLabel);
        EXPECT_TRUE(renderToPng(again, png("DisplaySetupPage-ko")));
        again.endDialog(IDCANCEL);
    });
    EXPECT_EQ(languageLabel, L"언어");
    // The second hardware flag is true because the stored draw mode 2 enables the box while the
    // page loads, with no selection notice sent.
    EXPECT_EQ(reopened, (Shown{false, false, false, false, 2, true, true, 1042, 5, 0, L"20", 2, false, true, true,
                               true, true, true}));
}

TEST_F(DisplaySetupPageTest, KeepingTheDrawingSettingsShowsNoNoticeAndKeepingTheLanguageTellsOnlyTheDisplay) {
    GroupRecorder listener;
    Setup::getInstance()->addListener(&listener);
    {
        SetupBatch batch(*Setup::getInstance());
        // LARCH's default 1041 would make the save switch the language and tell a second group.
        // Storing 1033, the language the page already runs in, leaves the display group alone.
        batch.database().setInt(kSetupLanguage, 1033);
        batch.database().setInt(kSetupHwaccel, 1);
        // The recorder is already listening here, and the test expects a single notice from the
        // later save, so a commit with 0 must tell it nothing.
        batch.commit(0);
    }
    DisplayHost host;
    bool hwEnabled = true;
    runWith(host, [&] {
        // GDI: hardware decoding disabled, its state still saved.
        choose(host.page, DisplaySetupPage::kDrawModeList, 0);
        hwEnabled = host.page.getDlgItem(DisplaySetupPage::kHwDecodingCheck)->isWindowEnabled();
        // Goes back to the stored mode before saving. The page therefore sees no change in the
        // drawing settings, and no answer to a restart notice is set up.
        choose(host.page, DisplaySetupPage::kDrawModeList, 1);
        click(host, IDOK);
    });
    Setup::getInstance()->removeListener(&listener);
    EXPECT_FALSE(hwEnabled);
    EXPECT_EQ(listener.told, (std::vector<int32_t>{kSetupGroupDisplay}));
    // Hardware decoding was disabled in mode 0 and is disabled in mode 1 too, yet the stored 1
    // survives the save.
    EXPECT_EQ(Setup::getInstance()->getInt(kSetupHwaccel, 0), 1);
}

TEST_F(DisplaySetupPageTest, TypedSizesAreWholeNumbersFrom6To72) {
    // Both limits are accepted: 6 and 72 pass, 5 and 73 do not. Outer spaces are ignored, as " 72
    // " shows, while "1e1" is refused although it would be 10 to a parser that takes exponents.
    const struct {
        const wchar_t* text;
        int32_t accepted;  // 0: refused
    } cases[] = {{L"5", 0}, {L"6", 6}, {L"15", 15}, {L" 72 ", 72}, {L"73", 0}, {L"abc", 0}, {L"", 0},
                 {L"-6", 0}, {L"1e1", 0}, {L"100000", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        // Starts outside the range, so a parse that reports success without setting the size is
        // caught. After a refusal the size is not checked.
        int32_t size = -1;
        EXPECT_EQ(FontSizeField::parse(c.text, size), c.accepted != 0);
        if (c.accepted) {
            EXPECT_EQ(size, c.accepted);
        }
    }
    // The page refuses with the range and keeps the store; the dialog stays open.
    for (const wchar_t* text : {L"73", L"abc", L""}) {
        // A new host for each text, so every refusal starts from the stored size of 12.
        DisplayHost host;
        std::wstring warning;
        bool stillOpen = false;
        runWith(host, [&] {
            typeTitleSize(host.page, text);
            answerBox(warning);
            click(host, IDOK);
            // Still being visible after OK means the save was refused. The step then has to close
            // the host itself, or runWith would not return.
            stillOpen = host.isWindowVisible();
            host.endDialog(IDCANCEL);
        });
        EXPECT_EQ(warning, L"Enter a number from 6 to 72.");
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(Setup::getInstance()->getInt(kSetupTitleFontSize, 0), 12);
    }
    // The same limits apply in the date and time dialog when it runs by itself, without the page
    // around it.
    DateTimeOSDSetupDialog dialog;
    std::wstring warning;
    bool stillOpen = false;
    runWith(dialog, [&] {
        combo(dialog, DateTimeOSDSetupDialog::kSizeCombo).setWindowText(L"5");
        answerBox(warning);
        click(dialog, IDOK);
        stillOpen = dialog.isWindowVisible();
        dialog.endDialog(IDCANCEL);
    });
    EXPECT_EQ(warning, L"Enter a number from 6 to 72.");
    EXPECT_TRUE(stillOpen);
}

// Writes values outside the range of their keys straight into the store. The page must show the
// default in place of each and write that default back on OK, which repairs the store.
TEST_F(DisplaySetupPageTest, CraftedStoredValuesShowAndSaveTheKeysDefaults) {
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupDateFormat, 99);
        batch.database().setInt(kSetupVideoDrawMode, 7);
        batch.database().setInt(kSetupTreeFontSize, 9);
        batch.database().setInt(kSetupDateTimePosition, 42);
        batch.database().setInt(kSetupLanguage, 2052);
        batch.database().setInt(kSetupTitleFontSize, 100000);
        batch.commit(0);
    }
    DisplayHost host;
    Shown atStart{};
    std::wstring notice;
    runWith(host, [&] {
        atStart = read(host.page);
        // An answer is needed although no control is touched: the stored draw mode 7 is shown as
        // 1, and saving 1 over 7 counts as a changed drawing setting.
        answerBox(notice);
        click(host, IDOK);
    });
    // LARCH: date format 2 and language 1041 by default; 1041 has no entry in the list.
    EXPECT_EQ(atStart.dateFormat, 2);
    EXPECT_EQ(atStart.drawMode, 1);
    EXPECT_EQ(atStart.treeFont, 0);
    EXPECT_EQ(atStart.language, -1);
    EXPECT_EQ(atStart.titleSize, L"12");
    EXPECT_EQ(notice, L"The change takes effect after the program is restarted.");
    ::Setup& setup = *::Setup::getInstance();
    // The fallback of -1 differs from every value expected here, so a missing key fails instead of
    // passing as its default. The date and time position has no field in Shown and is checked just
    // here, after the save.
    EXPECT_EQ(setup.getInt(kSetupDateFormat, -1), 2);
    EXPECT_EQ(setup.getInt(kSetupVideoDrawMode, -1), 1);
    EXPECT_EQ(setup.getInt(kSetupTreeFontSize, -1), 0);
    EXPECT_EQ(setup.getInt(kSetupDateTimePosition, -1), 4);
    EXPECT_EQ(setup.getInt(kSetupLanguage, -1), 1041);
    EXPECT_EQ(setup.getInt(kSetupTitleFontSize, -1), 12);
}

// Adds nothing to the base. It gives the dialog's own test a separate suite name with the same
// helpers and brand.
class DateTimeDialogTest : public DisplaySetupPageTest {};

// Runs the dialog without the page in three parts: its initial values in two languages, values
// handed in and taken back on OK, and values left alone on Cancel.
TEST_F(DateTimeDialogTest, ShowsTheValuesTakesThemBackOnOkAndCancelChangesNothing) {
    for (const int32_t language : {1033, 1042}) {
        // The language is set before the dialog is constructed, so its texts come up in that
        // language.
        useLanguage(language);
        DateTimeOSDSetupDialog dialog;
        bool lowerMiddle = false;
        std::wstring size;
        int sizes = 0;
        runWith(dialog, [&] {
            lowerMiddle = button(dialog, DateTimeOSDSetupDialog::kFirstPosition + 4).getCheck() == BST_CHECKED;
            size = combo(dialog, DateTimeOSDSetupDialog::kSizeCombo).getWindowText();
            sizes = combo(dialog, DateTimeOSDSetupDialog::kSizeCombo).getCount();
            EXPECT_TRUE(renderToPng(dialog, png(language == 1033 ? "DateTimeOSDSetupDialog-en"
                                                                 : "DateTimeOSDSetupDialog-ko")));
            dialog.endDialog(IDCANCEL);
        });
        EXPECT_TRUE(lowerMiddle);
        EXPECT_EQ(size, L"12");
        EXPECT_EQ(sizes, 15);
    }
    // Puts English back for the two dialogs that follow.
    useLanguage(1033);

    DateTimeOSDSetupDialog typed;
    // The public fields work both ways: set before the run they fill the controls, and after OK
    // they hold what the controls showed. Here 20, 2 and hidden go in, and 15, 5 and shown come
    // out.
    typed.fontSize = 20;
    typed.position = 2;
    typed.hide = true;
    bool hideShown = false;
    bool topRight = false;
    EXPECT_EQ(runWith(typed, [&] {
                  hideShown = button(typed, DateTimeOSDSetupDialog::kHideCheck).getCheck() == BST_CHECKED;
                  topRight = button(typed, DateTimeOSDSetupDialog::kFirstPosition + 2).getCheck() == BST_CHECKED;
                  combo(typed, DateTimeOSDSetupDialog::kSizeCombo).setWindowText(L"15");
                  // Button 2 is cleared before button 5 is set, so one position is checked when OK
                  // reads the row.
                  button(typed, DateTimeOSDSetupDialog::kFirstPosition + 2).setCheck(BST_UNCHECKED);
                  button(typed, DateTimeOSDSetupDialog::kFirstPosition + 5).setCheck(BST_CHECKED);
                  button(typed, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_UNCHECKED);
                  click(typed, IDOK);
              }),
              IDOK);
    EXPECT_TRUE(hideShown);
    EXPECT_TRUE(topRight);
    EXPECT_EQ(typed.fontSize, 15);
    EXPECT_EQ(typed.position, 5);
    EXPECT_FALSE(typed.hide);

    DateTimeOSDSetupDialog cancelled;
    cancelled.fontSize = 20;
    cancelled.position = 1;
    EXPECT_EQ(runWith(cancelled, [&] {
                  combo(cancelled, DateTimeOSDSetupDialog::kSizeCombo).setWindowText(L"30");
                  button(cancelled, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_CHECKED);
                  click(cancelled, IDCANCEL);
              }),
              IDCANCEL);
    // The controls held 30 and a checked hide box when Cancel was pressed, and the fields still
    // have the values they were given.
    EXPECT_EQ(cancelled.fontSize, 20);
    EXPECT_EQ(cancelled.position, 1);
    EXPECT_FALSE(cancelled.hide);
}

// Opens the dialog three times from one page and follows the mask: -1 at first, the date and time
// bit cleared after hiding, -1 again after showing, and still -1 after a cancelled hide.
TEST_F(DisplaySetupPageTest, TheDateTimeBitFollowsTheHideFlagAndCancelKeepsTheValues) {
    DisplayHost host;
    int32_t afterHide = 0;
    int32_t afterShow = 0;
    int32_t afterCancel = 0;
    bool hideShownSecond = false;
    runWith(host, [&] {
        whenModal([&](QWidget& modal) {
            auto& dialog = *dynamic_cast<DateTimeOSDSetupDialog*>(CWnd::fromWidget(&modal));
            button(dialog, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_CHECKED);
            click(dialog, IDOK);
        });
        click(host.page, DisplaySetupPage::kOsdButton);
        afterHide = host.page.osdVisibilityMask();
        whenModal([&](QWidget& modal) {
            auto& dialog = *dynamic_cast<DateTimeOSDSetupDialog*>(CWnd::fromWidget(&modal));
            // The second dialog has to show the flag as set. The page has not been saved, so the
            // flag comes from the values the page is holding and not from the store.
            hideShownSecond = button(dialog, DateTimeOSDSetupDialog::kHideCheck).getCheck() == BST_CHECKED;
            button(dialog, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_UNCHECKED);
            click(dialog, IDOK);
        });
        click(host.page, DisplaySetupPage::kOsdButton);
        afterShow = host.page.osdVisibilityMask();
        whenModal([&](QWidget& modal) {
            auto& dialog = *dynamic_cast<DateTimeOSDSetupDialog*>(CWnd::fromWidget(&modal));
            combo(dialog, DateTimeOSDSetupDialog::kSizeCombo).setWindowText(L"40");
            button(dialog, DateTimeOSDSetupDialog::kHideCheck).setCheck(BST_CHECKED);
            click(dialog, IDCANCEL);
        });
        click(host.page, DisplaySetupPage::kOsdButton);
        afterCancel = host.page.osdVisibilityMask();
        // The 40 typed before Cancel is dropped and the page keeps the stored default.
        EXPECT_EQ(host.page.dateTimeFontSize(), 12);
        host.endDialog(IDCANCEL);
    });
    EXPECT_EQ(afterHide, ~DisplaySetupPage::kDateTimeBit);
    EXPECT_TRUE(hideShownSecond);
    EXPECT_EQ(afterShow, -1);
    EXPECT_EQ(afterCancel, -1);
    // Nothing is stored before the page is saved.
    EXPECT_EQ(Setup::getInstance()->getInt(kSetupOsdVisibilityMask, 0), -1);
}
} // namespace

// The sequence editor as an operator fills it in, on real site, favorite and sequence tables.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>

#include "appdata/FavoriteContainer.h"
#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/SiteContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlNotify.h"
#include "lnf/LanguageIdentifier.h"
#include "fixtures/DialogOperator.h"
#include "fixtures/EditionFolder.h"
#include "fixtures/StoredRecords.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sequences/SequencePicker.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using E = SequenceSetupDialog;

// Works the modal editor from inside its own doModal loop and compares the widgets with the
// SequenceGroup it edits. A test stores its sites and favorites first, then calls run with a step
// that types, selects and clicks while the dialog is open. A click that raises a message box
// blocks, so its answer is queued on the operator beforehand. Each step ends in OK or Cancel,
// which lets doModal return. The containers are singletons shared by the whole process, so every
// test opens them on its own database and closes them again. Two plain tests check the duration
// parser and the move rules without a dialog.
class SequenceEditorTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so _folder already exists when database() asks it
    // for the path.
    SequenceEditorTest() {
        SiteContainer::getInstance()->open(database(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        FavoriteContainer::getInstance()->open(database());
        SequencesContainer::getInstance()->open(database());
    }
    // The body of a destructor runs before the members are destroyed, so the containers let go of
    // the database while _folder still exists.
    ~SequenceEditorTest() override {
        SiteContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
        SequencesContainer::getInstance()->close();
    }

    std::string database() const { return _folder.file("app.db"); }
    // The dialog edits the caller's group directly: list changes are in it even after Cancel, as
    // the tests that cancel and then count entries show. Capturing step and dialog by reference
    // works because doModal returns only after the step has closed the dialog.
    intptr_t run(SequenceGroup& group, bool adding, const std::function<void(E&, QWidget*)>& step) {
        E dialog(group, adding);
        _operator.then([&](QWidget* window) { step(dialog, window); });
        return dialog.doModal();
    }
    // Replaces the selection instead of adding to it: every row is written, and those not listed
    // are cleared. The LVIS_SELECTED mask leaves the other state bits of a row alone.
    static void selectRows(E& dialog, const std::vector<int32_t>& rows) {
        for (int32_t row = 0; row < dialog.list().getItemCount(); ++row) {
            const bool on = std::find(rows.begin(), rows.end(), row) != rows.end();
            dialog.list().setItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    static std::vector<std::wstring> rows(E& dialog) {
        std::vector<std::wstring> texts;
        for (int32_t row = 0; row < dialog.list().getItemCount(); ++row) {
            texts.push_back(dialog.list().getItemText(row, 0));
        }
        return texts;
    }
    // The tree has sites under its first root and favorites under its second. An index other than
    // 0 gives the second root.
    static HTREEITEM root(E& dialog, int32_t index) {
        HTREEITEM item = dialog.tree().getRootItem();
        return index == 0 ? item : dialog.tree().getNextSiblingItem(item);
    }

    EditionFolder _folder;
    DialogOperator _operator;
};

// Parsing is separate from the range check: 4 and 3601 come back as numbers although OK refuses
// them, and an empty text is 0. Only a value that does not fit 32 bits has no result, so
// 2147483647 passes and 2147483648 does not.
TEST(SequenceDuration, AnEmptyFieldOrDigitsBeyond32BitsAreOutOfRange) {
    struct Case {
        const wchar_t* text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {{L"4", 4}, {L"5", 5}, {L"3600", 3600}, {L"3601", 3601}, {L"", 0},
                          {L"2147483647", 2147483647}, {L"2147483648", std::nullopt}, {L"99999999999", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(SequenceSetupDialog::durationOf(c.text), c.value) << QString::fromWCharArray(c.text).toStdString();
    }
}

// A selected row stays when it is at the edge or touches a selected row that stays. In {0, 1, 4}
// going up, 0 is at the top and 1 is stuck behind it, so only 4 moves.
TEST(SequenceMoves, TheBoundWalkLeavesATopOrBottomBlockAndMovesTheRest) {
    EXPECT_EQ(SequencePicker::rowsMovingUp({0, 1, 4}), (std::vector<int32_t>{4}));
    EXPECT_EQ(SequencePicker::rowsMovingUp({2, 3, 6}), (std::vector<int32_t>{2, 3, 6}));
    EXPECT_EQ(SequencePicker::rowsMovingUp({0}), (std::vector<int32_t>{}));
    EXPECT_EQ(SequencePicker::rowsMovingDown({5, 6}, 7), (std::vector<int32_t>{}));
    // With seven rows the last is 6, which stays. The others come back bottom first: 2 steps to 3
    // before 1 takes its place, so the two never collide.
    EXPECT_EQ(SequencePicker::rowsMovingDown({1, 2, 6}, 7), (std::vector<int32_t>{2, 1}));
}

TEST_F(SequenceEditorTest, FieldsAreCheckedOnOkAndANewSequenceOpensEmpty) {
    SequenceGroup group;
    const intptr_t result = run(group, true, [&](E& dialog, QWidget* window) {
        EXPECT_EQ(window->windowTitle().toStdWString(), languageText("IDS_ADD_SEQUENCE"));
        EXPECT_EQ(DialogOperator::text(window, E::kDurationEdit), "10");
        EXPECT_EQ(DialogOperator::text(window, E::kNameEdit), "");
        EXPECT_EQ(dialog.list().getItemCount(), 0);
        EXPECT_FALSE(DialogOperator::enabled(window, E::kUpButton));
        // The name field holds 16 characters; the lengths on both sides of 16 and 32 all end at
        // that limit.
        for (const auto& [typed, kept] : {std::pair{16, 16}, std::pair{17, 16}, std::pair{32, 16}, std::pair{33, 16}}) {
            DialogOperator::type(window, E::kNameEdit, QString(typed, 'n'));
            EXPECT_EQ(DialogOperator::text(window, E::kNameEdit).size(), kept);
        }
        DialogOperator::type(window, E::kNameEdit, "");
        // The duration is still the valid 10 here, so the empty name is the only thing OK can
        // object to.
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(window, IDOK);
        DialogOperator::type(window, E::kNameEdit, "Tour");
        // A refused OK leaves the dialog open, so the next value can be typed into the same
        // window. The empty text counts as 0 and the long one has no value at all, yet both get
        // the same range message.
        for (const char* refused : {"4", "3601", "", "99999999999"}) {
            _operator.then(DialogOperator::answerBox());
            DialogOperator::type(window, E::kDurationEdit, refused);
            DialogOperator::click(window, IDOK);
        }
        DialogOperator::type(window, E::kDurationEdit, "3600");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const std::wstring range = withRange(languageText("IDS_WARNING_MIN_MAX"), 5, 3600);
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_ENTER_SEQUENCE_NAME"), range, range,
                                                            range, range}));
    EXPECT_EQ(group.getName(), "Tour");
    EXPECT_EQ(group.getTime(), 3600);
}

TEST_F(SequenceEditorTest, SeventySitesFillSixtyFourAndWarnThenAddAllStopsBeforeTheFavorites) {
    // Two-digit numbers make the order by name equal the order by number, so row 63 must read
    // "Site 63".
    for (int32_t i = 0; i < 70; ++i) {
        storeSite("Site " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    storeFavorite("Lobby");
    SequenceGroup group;
    run(group, true, [&](E& dialog, QWidget* window) {
        // One answer is enough: sites 64 to 69 do not fit, but the branch warns once, not six
        // times.
        _operator.then(DialogOperator::answerBox());
        dialog.tree().selectItem(root(dialog, 0));
        DialogOperator::click(window, E::kAddButton);
        EXPECT_EQ(dialog.list().getItemCount(), 64);
        EXPECT_EQ(dialog.list().getItemText(63, 0), L"Site 63");
        // The list is already full, so the first site that is left over ends the whole run. Had it
        // gone on to Lobby, a third box would appear in the count below.
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(window, E::kAddAllButton);
        EXPECT_EQ(dialog.list().getItemCount(), 64);
        DialogOperator::click(window, IDCANCEL);
    });
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>(2, languageText("IDS_MAX_SEQUENCE_COUNT"))));
    EXPECT_EQ(group.countEntries(), 64);
}

// ">>" and a branch's ">" add only what the sequence does not hold; ">" on one site may repeat it.
TEST_F(SequenceEditorTest, AddingEverythingAgainAddsNothingTwice) {
    const UniqueID a = storeSite("A");
    storeSite("B");
    storeFavorite("Lobby");
    SequenceGroup group;
    run(group, true, [&](E& dialog, QWidget* window) {
        DialogOperator::click(window, E::kAddAllButton);
        const std::vector<std::wstring> all{L"A", L"B", L"Lobby"};
        EXPECT_EQ(rows(dialog), all);
        DialogOperator::click(window, E::kAddAllButton);
        EXPECT_EQ(rows(dialog), all);
        // The second root is the favorites branch, whose only child, Lobby, is already in the
        // list.
        dialog.tree().selectItem(root(dialog, 1));
        DialogOperator::click(window, E::kAddButton);
        EXPECT_EQ(rows(dialog), all);
        // A single site is selected this time, not its branch, so A is added a second time.
        dialog.tree().selectItem(dialog.tree().getChildItem(root(dialog, 0)));
        DialogOperator::click(window, E::kAddButton);
        const std::vector<std::wstring> repeated{L"A", L"B", L"Lobby", L"A"};
        EXPECT_EQ(rows(dialog), repeated);
        DialogOperator::click(window, E::kAddAllButton);
        EXPECT_EQ(rows(dialog), repeated);
        DialogOperator::click(window, IDCANCEL);
    });
    // Skipped duplicates raise no message.
    EXPECT_TRUE(_operator.boxes().empty());
    ASSERT_EQ(group.countEntries(), 4);
    EXPECT_TRUE(group.getEntries()[3].target == a);
}

TEST_F(SequenceEditorTest, MovesAndRemovalsActOnTheEntriesTheRowsShow) {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        storeSite(name);
    }
    SequenceGroup group;
    run(group, true, [&](E& dialog, QWidget* window) {
        dialog.tree().selectItem(root(dialog, 0));
        DialogOperator::click(window, E::kAddButton);
        // Rows 0 and 1 are held at the top, so only E in row 4 changes places with D. The
        // selection follows it to row 3.
        selectRows(dialog, {0, 1, 4});
        EXPECT_TRUE(DialogOperator::enabled(window, E::kUpButton));
        DialogOperator::click(window, E::kUpButton);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"A", L"B", L"C", L"E", L"D", L"F", L"G"}));
        EXPECT_EQ(SequencePicker::selectedRows(dialog.list()), (std::vector<int32_t>{0, 1, 3}));
        selectRows(dialog, {5, 6});
        DialogOperator::click(window, E::kDownButton);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"A", L"B", L"C", L"E", L"D", L"F", L"G"}));
        // These are B and E after the move. Removing B shifts E to row 2, so taking out row 3 next
        // without allowing for the shift would remove D instead.
        selectRows(dialog, {1, 3});
        DialogOperator::click(window, E::kRemoveButton);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"A", L"C", L"D", L"F", L"G"}));
        DialogOperator::click(window, IDCANCEL);
    });
    // The names are resolved from the group's entries and not read from the list, which shows that
    // rows and entries stayed in step.
    std::vector<std::wstring> names;
    for (const SequenceEntry& entry : group.getEntries()) {
        names.push_back(*SequencePicker::targetName(entry.type, entry.target));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"C", L"D", L"F", L"G"}));
}

// Crafted rows: an empty entry between real ones and targets that are gone.
TEST_F(SequenceEditorTest, ACraftedGroupKeepsItsEmptyEntryInPlaceAndListsGoneTargets) {
    const UniqueID a = storeSite("A");
    const UniqueID lobby = storeFavorite("Lobby");
    auto stored = std::make_unique<SequenceGroup>();
    stored->setName("Odd");
    stored->addEntry({kSequenceSite, a});
    stored->addEntry({kSequenceSite, UniqueID()});
    stored->addEntry({kSequenceFavorite, lobby});
    stored->addEntry({kSequenceFavorite, UniqueID()});
    // The id is read before add is given the pointer, so the later lookup does not depend on
    // stored.
    const UniqueID id = stored->getId();
    ASSERT_TRUE(SequencesContainer::getInstance()->add(stored));
    // The container is closed while the sqlite3 command changes the file, and the reopened one
    // reads the changed row. The columns count from 1, so type2 belongs to entry 1 of the group.
    SequencesContainer::getInstance()->close();
    const std::string sql = "UPDATE sequences_group SET type2=100, target2_id=NULL WHERE name='Odd';";
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    SequencesContainer::getInstance()->open(database());
    // The dialog works on this copy, so the stored sequence changes only with the update further
    // down.
    SequenceGroup group = *SequencesContainer::getInstance()->find(id);
    const intptr_t result = run(group, false, [&](E& dialog, QWidget* window) {
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"A", L"Lobby", languageText("IDS_NO_REMOTE_SITE")}));
        // Row and entry numbers differ from here on: entry 1 has no row, so row 1 stands for entry
        // 2. Moves have to go through this mapping.
        EXPECT_EQ(dialog.rowEntries(), (std::vector<int32_t>{0, 2, 3}));
        // Lobby down past the gone favorite: entries 2 and 3 change places; entry 1 stays empty.
        selectRows(dialog, {1});
        DialogOperator::click(window, E::kDownButton);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"A", languageText("IDS_NO_REMOTE_SITE"), L"Lobby"}));
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(group.getEntries()[1].type, kSequenceEmpty);
    EXPECT_EQ(group.getEntries()[2].type, kSequenceFavorite);
    EXPECT_EQ(group.getEntries()[3].target, lobby);
    ASSERT_TRUE(SequencesContainer::getInstance()->update(group));
    // Reopening makes the last check read what was written to the database.
    SequencesContainer::getInstance()->close();
    SequencesContainer::getInstance()->open(database());
    EXPECT_EQ(SequencesContainer::getInstance()->find(id)->getEntries()[3].target, lobby);
}

TEST_F(SequenceEditorTest, TheEditorIsPicturedInEnglishAndKorean) {
    storeSite("Site A");
    storeSite("Site B");
    storeFavorite("Lobby");
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        // The language is set before run constructs the dialog, so its texts are loaded in that
        // language.
        LanguageIdentifier::getInstance()->setLanguage(language);
        SequenceGroup group;
        const std::string name = std::string("SequenceEditor") + suffix;
        run(group, true, [&](E& dialog, QWidget* window) {
            DialogOperator::type(window, E::kNameEdit, "Tour");
            dialog.tree().expand(root(dialog, 0), TVE_EXPAND);
            dialog.tree().expand(root(dialog, 1), TVE_EXPAND);
            DialogOperator::click(window, E::kAddAllButton);
            selectRows(dialog, {1});
            // Saving a picture does not create missing folders; an existing one is left as it is.
            fs::create_directories(DVR_TEST_PNG_DIR);
            window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

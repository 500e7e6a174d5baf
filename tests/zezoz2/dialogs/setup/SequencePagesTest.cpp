// The single-sequence page of the settings, hosted as the settings dialog holds it, on real site, favorite
// and sequence tables and a real settings file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <functional>

#include "appdata/FavoriteContainer.h"
#include "appdata/ISetupListener.h"
#include "appdata/SequenceContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "fixtures/DialogOperator.h"
#include "fixtures/PageHost.h"
#include "support/FileText.h"
#include "fixtures/EditionFolder.h"
#include "fixtures/StoredRecords.h"
#include "support/TempDir.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/setup/SequenceGroupSetupPage.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"
#include "zezoz2/dialogs/setup/SequenceSetupPage.h"
#include "appdata/SequencesContainer.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using P = SequenceSetupPage;

namespace {
// Runs the sequence pages inside a modal host and checks what reaches the tables, the settings
// file and the listener. SequencePageTest opens the containers on one database in a temporary
// edition folder, and SequenceGroupPageTest adds the table of named sequences for the other
// edition. run() and runGroups() queue a step on the DialogOperator and then block in doModal()
// until that step closes the host. Steps for an editor or a message box are queued in the order
// the windows appear, before the click that opens the first.
class GroupRecorder : public ISetupListener {
public:
    void onSetupChanged(int32_t groups) override { told.push_back(groups); }
    std::vector<int32_t> told;
};
} // namespace

class SequencePageTest : public ::testing::Test {
protected:
    // _folder is built in the initializer list, so the edition and the file paths exist before the
    // containers open. The site container also needs the edition's encryption setting, which is
    // why that is read here.
    explicit SequencePageTest(const std::string& brand = "LARCH") : _folder(brand) {
        SiteContainer::getInstance()->open(database(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        FavoriteContainer::getInstance()->open(database());
        SequenceContainer::getInstance()->open(database());
        Setup::getInstance()->open(_folder.file("setup.db"));
        Setup::getInstance()->addListener(&_listener);
    }
    // Setup and the containers are shared instances that outlive the test. The listener must be
    // taken off before _listener is destroyed, and the files are closed before _folder goes, since
    // members are destroyed after this body.
    ~SequencePageTest() override {
        Setup::getInstance()->removeListener(&_listener);
        Setup::getInstance()->close();
        SiteContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
        SequenceContainer::getInstance()->close();
    }

    std::string database() const { return _folder.file("app.db"); }
    // Reads the items back through the container in their saved order, which the tests check by
    // index.
    std::vector<Sequence> storedItems() {
        std::vector<Sequence> items;
        SequenceContainer::getInstance()->getAll(items);
        return items;
    }
    // Runs the hosted page with the step for it; the step ends the host.
    intptr_t run(const std::function<void(P&, QWidget*)>& step) {
        // The page is declared before the host that holds it, so it is also destroyed after it.
        P page;
        PageHost host(page, P::kTemplateId, languageText("IDS_SEQUENCE"));
        // Queued before doModal(), which does not return until the host closes. The captured
        // references stay valid because the step runs within that call.
        _operator.then([&](QWidget* window) { step(page, window); });
        return host.doModal();
    }
    static QWidget* pageWidget(P& page) { return page.widget(); }
    static std::vector<std::wstring> rows(P& page) {
        std::vector<std::wstring> texts;
        for (int32_t row = 0; row < page.list().getItemCount(); ++row) {
            texts.push_back(page.list().getItemText(row, 0));
        }
        return texts;
    }
    // Makes the selection exactly the given rows: a row missing from the list is deselected. The
    // mask limits the change to the selected bit and leaves other item states alone.
    static void selectRows(P& page, const std::vector<int32_t>& selected) {
        for (int32_t row = 0; row < page.list().getItemCount(); ++row) {
            const bool on = std::find(selected.begin(), selected.end(), row) != selected.end();
            page.list().setItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }

    // Declared first, so it is constructed before the operator and the listener and destroyed
    // after them.
    EditionFolder _folder;
    DialogOperator _operator;
    GroupRecorder _listener;
};

TEST_F(SequencePageTest, AHundredSitesAndTwentyFavoritesAllGoInAndAreStoredOnSave) {
    // Guards the setup: the page under test belongs to editions with a single sequence, not to
    // those with named ones.
    ASSERT_FALSE(OemIdentifier::getInstance()->getOem()->usesSequenceGroups());
    for (int32_t i = 0; i < 100; ++i) {
        // Pads to two digits so that text order equals number order: "Site 09" sorts before "Site
        // 10".
        storeSite("Site " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    for (int32_t i = 0; i < 20; ++i) {
        storeFavorite("Favorite " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    const intptr_t result = run([&](P& page, QWidget* window) {
        QWidget* own = pageWidget(page);
        EXPECT_EQ(DialogOperator::text(own, P::kDurationEdit), "10") << "no stored duration";
        DialogOperator::click(own, P::kAddAllButton);
        // 100 sites and 20 favorites make 120 rows. Sites go in first, so row 99 is the last site
        // and row 100 the first favorite.
        EXPECT_EQ(page.list().getItemCount(), 120);
        EXPECT_EQ(page.list().getItemText(100, 0), L"Favorite 00");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const std::vector<Sequence> items = storedItems();
    ASSERT_EQ(items.size(), 120u);
    EXPECT_EQ(items[99].getType(), kSequenceSite);
    EXPECT_EQ(items[100].getType(), kSequenceFavorite);
    // Nothing was typed into the duration box, so the save writes the default of 10 that the page
    // displayed.
    EXPECT_EQ(Setup::getInstance()->getInt(kSetupSequenceDuration, 0), 10);
    EXPECT_EQ(_listener.told, (std::vector<int32_t>{kSetupGroupSequence}));
}

// ">>" pressed again adds nothing twice; a site added alone may repeat.
TEST_F(SequencePageTest, AddingEverythingAgainAddsNothingTwice) {
    storeSite("A");
    storeFavorite("Lobby");
    const intptr_t result = run([&](P& page, QWidget* window) {
        QWidget* own = pageWidget(page);
        DialogOperator::click(own, P::kAddAllButton);
        DialogOperator::click(own, P::kAddAllButton);
        EXPECT_EQ(rows(page), (std::vector<std::wstring>{L"A", L"Lobby"}));
        // The first child of the first root is site "A", which is already listed. Adding it alone
        // is allowed and makes a third row.
        page.tree().selectItem(page.tree().getChildItem(page.tree().getRootItem()));
        DialogOperator::click(own, P::kAddButton);
        // With the repeat in place, ">>" neither adds a row nor removes the second "A".
        DialogOperator::click(own, P::kAddAllButton);
        EXPECT_EQ(rows(page), (std::vector<std::wstring>{L"A", L"Lobby", L"A"}));
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // The repeat is stored as an item of its own, so two targets give three items.
    EXPECT_EQ(storedItems().size(), 3u);
}

TEST_F(SequencePageTest, ARefusedDurationSavesNothingAndMovesAtTheTopChangeNothing) {
    const UniqueID a = storeSite("A");
    const UniqueID b = storeSite("B");
    // The third item carries a default id that matches no stored favorite. The page lists it with
    // a placeholder text instead of dropping it.
    ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll({Sequence(kSequenceSite, a), Sequence(kSequenceSite, b),
                                                             Sequence(kSequenceFavorite, UniqueID())}));
    const intptr_t result = run([&](P& page, QWidget* window) {
        QWidget* own = pageWidget(page);
        EXPECT_EQ(rows(page), (std::vector<std::wstring>{L"A", L"B", languageText("IDS_NO_REMOTE_SITE")}));
        selectRows(page, {0, 1});
        DialogOperator::click(own, P::kUpButton);
        // The selected rows already fill the top of the list, so the move has nowhere to go. It
        // must neither swap A and B nor mark the page as changed.
        EXPECT_FALSE(page.isChanged());
        // 4 and 3601 lie just outside the accepted range, the empty text is no number, and
        // 99999999999 does not fit in 32 bits. After each refusal the host is still open, so the
        // loop can type the next one.
        for (const char* refused : {"4", "3601", "", "99999999999"}) {
            // The answer is queued before the OK click, because the click does not come back until
            // the box has been closed.
            _operator.then(DialogOperator::answerBox());
            DialogOperator::type(own, P::kDurationEdit, refused);
            DialogOperator::click(window, IDOK);
        }
        selectRows(page, {2});
        // Row 2 moves up one place, which turns A, B, favorite into A, favorite, B.
        DialogOperator::click(own, P::kUpButton);
        EXPECT_TRUE(page.isChanged());
        // The upper limit itself is accepted, so this OK closes the host.
        DialogOperator::type(own, P::kDurationEdit, "3600");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // One box for each refused text and none for the final save.
    EXPECT_EQ(_operator.boxes().size(), 4u);
    const std::vector<Sequence> items = storedItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].getType(), kSequenceFavorite) << "the gone target stays and moves";
    EXPECT_EQ(items[2].getTarget(), b);
    EXPECT_EQ(Setup::getInstance()->getInt(kSetupSequenceDuration, 0), 3600);
}

TEST_F(SequencePageTest, AFailedReplaceShowsAnErrorAndKeepsThePageOpen) {
    storeSite("A");
    // The container lets go of the database while the shell alters its schema, and is opened again
    // on the altered file.
    SequenceContainer::getInstance()->close();
    // The table's index name taken by another table: the rewrite of the table fails and is rolled back.
    const std::string sql = "DROP INDEX sequence_idx; CREATE TABLE blocker (x); CREATE INDEX sequence_idx ON blocker(x);";
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    SequenceContainer::getInstance()->open(database());
    // Starts as true, so the false expected below has to come from the page.
    bool saved = true;
    const intptr_t result = run([&](P& page, QWidget* window) {
        QWidget* own = pageWidget(page);
        DialogOperator::click(own, P::kAddAllButton);
        _operator.then(DialogOperator::answerBox());
        // Called directly instead of through OK, so the return value can be checked. The host is
        // then closed with Cancel.
        saved = page.saveSettings();
        DialogOperator::click(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_CANNOT_SAVE")}));
    // The table was empty before and the added row did not get in. A failed save also tells the
    // listener nothing.
    EXPECT_TRUE(storedItems().empty());
    EXPECT_TRUE(_listener.told.empty());
}

TEST_F(SequencePageTest, ThePageIsPicturedInEnglishAndKorean) {
    const UniqueID a = storeSite("Site A");
    storeSite("Site B");
    storeFavorite("Lobby");
    ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll({Sequence(kSequenceSite, a)}));
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        // Set before run() builds the page, so the texts are loaded in this language.
        LanguageIdentifier::getInstance()->setLanguage(language);
        const std::string name = std::string("SequencePage") + suffix;
        run([&](P& page, QWidget* window) {
            // Opens both roots, sites and favorites, so their children appear in the picture.
            page.tree().expand(page.tree().getRootItem(), TVE_EXPAND);
            page.tree().expand(page.tree().getNextSiblingItem(page.tree().getRootItem()), TVE_EXPAND);
            fs::create_directories(DVR_TEST_PNG_DIR);
            window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

// The sequence list page of the edition with named sequences.
class SequenceGroupPageTest : public SequencePageTest {
protected:
    // The base constructor has already made the folder, so this table opens in the same database
    // as the other containers.
    SequenceGroupPageTest() : SequencePageTest("DIVEZ11") { SequencesContainer::getInstance()->open(database()); }
    // Runs before the base destructor, so the table is closed while the folder still exists.
    ~SequenceGroupPageTest() override { SequencesContainer::getInstance()->close(); }

    // Does for the page of named sequences what run() does for the single one, with the same rule
    // that the step must close the host.
    intptr_t runGroups(const std::function<void(SequenceGroupSetupPage&, QWidget*)>& step) {
        SequenceGroupSetupPage page;
        PageHost host(page, SequenceGroupSetupPage::kTemplateId, languageText("IDS_SEQUENCE"));
        _operator.then([&](QWidget* window) { step(page, window); });
        return host.doModal();
    }
    // The editor's step: the name, the duration, and the tree's items by root and child index.
    DialogOperator::Step tour(const char* name, const char* seconds) {
        // The step runs after tour() has returned, so the two pointers are captured by value. The
        // text they point to must still exist then, as string literals do.
        return [name, seconds](QWidget* window) {
            auto* dialog = dynamic_cast<SequenceSetupDialog*>(CWnd::fromWidget(window));
            ASSERT_NE(dialog, nullptr);
            DialogOperator::type(window, SequenceSetupDialog::kNameEdit, name);
            DialogOperator::type(window, SequenceSetupDialog::kDurationEdit, seconds);
            CTreeCtrl& tree = dialog->tree();
            // Walks the top level of the tree and adds the first child of each root. With one site
            // and one favorite stored, the sequence gets two items, the site first.
            for (HTREEITEM root = tree.getRootItem(); root; root = tree.getNextSiblingItem(root)) {
                tree.selectItem(tree.getChildItem(root));
                DialogOperator::click(window, SequenceSetupDialog::kAddButton);
            }
            DialogOperator::click(window, IDOK);
        };
    }
};

TEST_F(SequenceGroupPageTest, AddEditAndRemoveAreStoredAtOnceAndNoKeepsTheSequence) {
    ASSERT_TRUE(OemIdentifier::getInstance()->getOem()->usesSequenceGroups());
    storeSite("Site A");
    storeFavorite("Lobby");
    const intptr_t result = runGroups([&](SequenceGroupSetupPage& page, QWidget* window) {
        QWidget* own = page.widget();
        // Edit and Remove wait for a chosen sequence: greyed on the empty list and on one with none chosen.
        const auto editable = [&page] {
            // Checks that both buttons agree and returns their common state, so one call covers
            // the pair.
            const bool edit = page.getDlgItem(SequenceGroupSetupPage::kEditButton)->isWindowEnabled();
            EXPECT_EQ(page.getDlgItem(SequenceGroupSetupPage::kRemoveButton)->isWindowEnabled(), edit);
            return edit;
        };
        EXPECT_FALSE(editable());
        // The editor opens inside the Add click, so its step is queued first.
        _operator.then(tour("Tour", "5"));
        DialogOperator::click(own, SequenceGroupSetupPage::kAddButton);
        ASSERT_EQ(page.sequenceList().getItemCount(), 1);
        EXPECT_EQ(page.sequenceList().getItemText(0, 0), L"Tour");
        // The new row is listed but not selected, so Edit and Remove stay disabled until the row
        // is chosen.
        EXPECT_FALSE(editable());
        page.sequenceList().setItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(editable());
        // Selecting the sequence fills the second list with its items: the site in row 0 and
        // "Lobby" in row 1.
        EXPECT_EQ(page.itemList().getItemCount(), 2);
        EXPECT_EQ(page.itemList().getItemText(1, 0), L"Lobby");
        // No to the removal: the row stays, the items are emptied.
        _operator.then([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        DialogOperator::click(own, SequenceGroupSetupPage::kRemoveButton);
        EXPECT_EQ(page.sequenceList().getItemCount(), 1);
        EXPECT_EQ(page.itemList().getItemCount(), 0);
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    SequencesContainer& table = *SequencesContainer::getInstance();
    // The sequence is still stored after the refused removal, with its two entries in the order
    // they were added.
    ASSERT_EQ(table.records().size(), 1u);
    const SequenceGroup& stored = *table.records().begin()->second;
    EXPECT_EQ(stored.getName(), "Tour");
    EXPECT_EQ(stored.getTime(), 5);
    EXPECT_EQ(stored.countEntries(), 2);
    EXPECT_EQ(stored.getEntries()[1].type, kSequenceFavorite);
    // The group is told once for the whole visit: an add, a declined removal and OK.
    EXPECT_EQ(_listener.told, (std::vector<int32_t>{kSetupGroupSequence}));
}

TEST_F(SequenceGroupPageTest, ARefusedAddShowsAnErrorAndListsNothing) {
    storeSite("Site A");
    SequencesContainer::getInstance()->close();
    // The table is created if it is not there yet, since a trigger needs one to attach to. The
    // trigger then aborts each insert, so the later add fails inside the database.
    const std::string sql = "CREATE TABLE IF NOT EXISTS sequences_group (id TEXT PRIMARY KEY);"
                            "CREATE TRIGGER refuse BEFORE INSERT ON sequences_group BEGIN SELECT RAISE(ABORT, 'no'); END;";
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    SequencesContainer::getInstance()->open(database());
    runGroups([&](SequenceGroupSetupPage& page, QWidget* window) {
        // Two steps in the order the windows appear: the editor closes with OK first, then the
        // error box needs an answer.
        _operator.then(tour("Tour", "5"));
        _operator.then(DialogOperator::answerBox());
        DialogOperator::click(page.widget(), SequenceGroupSetupPage::kAddButton);
        EXPECT_EQ(page.sequenceList().getItemCount(), 0);
        DialogOperator::click(window, IDCANCEL);
    });
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_CANNOT_SAVE")}));
    // The sequence is missing from the container's own records too, so a refused insert leaves no
    // entry behind in memory.
    EXPECT_TRUE(SequencesContainer::getInstance()->records().empty());
}

TEST_F(SequenceGroupPageTest, ThePageIsPicturedInEnglishAndKorean) {
    const UniqueID a = storeSite("Site A");
    const UniqueID lobby = storeFavorite("Lobby");
    auto group = std::make_unique<SequenceGroup>();
    group->setName("Tour");
    // The entries go in directly, without the editor. The site comes first and the favorite
    // second.
    group->addEntry({kSequenceSite, a});
    group->addEntry({kSequenceFavorite, lobby});
    ASSERT_TRUE(SequencesContainer::getInstance()->add(group));
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        LanguageIdentifier::getInstance()->setLanguage(language);
        const std::string name = std::string("SequenceGroupPage") + suffix;
        runGroups([&](SequenceGroupSetupPage& page, QWidget* window) {
            fs::create_directories(DVR_TEST_PNG_DIR);
            // Two pictures for each language: "None" shows the page before a sequence is chosen,
            // and the second one shows it after row 0 is selected and its items are listed.
            window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + "None.png"));
            page.sequenceList().setItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

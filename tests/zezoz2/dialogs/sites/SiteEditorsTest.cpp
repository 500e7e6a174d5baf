// The site and group editors as an operator fills them in, on real site and group tables.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Wnd.h"
#include "fixtures/DialogOperator.h"
#include "support/FileText.h"
#include "fixtures/EditionFolder.h"
#include "support/TempDir.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;

// Runs the site and group editors as real modal dialogs on an app.db inside a folder set up for
// one brand. A test stores the records it needs, queues callbacks in _operator and then calls
// runSite or runGroup, which return only once a callback has closed the dialog. Callbacks are used
// up in the order they were queued, one for each dialog or message box that opens, so a nested
// window's callback is queued after the one that opens it. Results are read from the caller's own
// Site or Group, since the dialogs work on a reference, and from _operator.boxes(), which holds
// the texts of the boxes shown.
class SiteEditorsTest : public ::testing::Test {
protected:
    // The folder must be in place before the body runs, because the database path and the brand's
    // encryption flag both come from it. The sites and the two kinds of group share the one file.
    explicit SiteEditorsTest(const std::string& brand = "DIVEZ11") : _folder(brand) {
        const std::string database = _folder.file("app.db");
        SiteContainer::getInstance()->open(database, OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        GroupContainer::getInstance(0)->open(database);
        GroupContainer::getInstance(1)->open(database);
    }
    // The containers are process-wide instances, so they are closed here, while _folder still
    // exists. Left open, they would carry this test's database into the next one.
    ~SiteEditorsTest() override {
        SiteContainer::getInstance()->close();
        GroupContainer::getInstance(0)->close();
        GroupContainer::getInstance(1)->close();
    }

    // Returns a copy of the stored record for the editor to work on. The copy is taken before add,
    // which receives the unique_ptr itself and may leave it empty.
    Site storeSite(const std::string& name) {
        auto site = std::make_unique<Site>();
        site->setName(name);
        site->setAddress("10.1.1.1");
        site->setLivePort(9000);
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }
    // The kind is both the Group's own kind and the index of the container that holds it, so the
    // two can't disagree. The id is read before add for the same reason as the copy in storeSite.
    UniqueID storeGroup(const std::string& name, int32_t kind) {
        auto group = std::make_unique<Group>(kind);
        group->setName(name);
        const UniqueID id = group->getId();
        EXPECT_TRUE(GroupContainer::getInstance(kind)->add(group));
        return id;
    }
    // Blocks in doModal until a queued callback closes the dialog, so the callbacks have to be
    // queued first. The dialog edits the caller's site, and nothing here adds it to the container.
    intptr_t runSite(Site& site, bool adding) {
        SiteSetupDialog dialog(site, adding);
        return dialog.doModal();
    }
    intptr_t runGroup(Group& group, int32_t mode, bool favorite = false) {
        GroupSetupDialog dialog(group, mode, favorite);
        return dialog.doModal();
    }

    // Declared before _operator, so it is destroyed last, after the destructor body has closed the
    // databases in it.
    EditionFolder _folder;
    DialogOperator _operator;
};

using E = SiteSetupDialog;

TEST_F(SiteEditorsTest, TheSiteBoxesAcceptRefuseOrCutAsTheyShould) {
    // Holds the name that the later "LOBBY" has to collide with.
    storeSite("Lobby");
    Site site;
    std::vector<std::string> seen;
    _operator.then([&](QWidget* dialog) {
        // Types into one box and reports whether OK is enabled afterwards, which shows the effect
        // of each single change.
        auto okWith = [&](uint32_t id, const QString& text) {
            DialogOperator::type(dialog, id, text);
            return DialogOperator::enabled(dialog, IDOK);
        };
        EXPECT_EQ(DialogOperator::text(dialog, E::kPortEdit), "10101") << "the edition's live port";
        // A name alone is not enough: OK stays disabled until name, address and port all hold
        // text.
        EXPECT_FALSE(okWith(E::kNameEdit, "Front"));
        EXPECT_TRUE(okWith(E::kAddressEdit, "127.0.0.1"));
        EXPECT_FALSE(okWith(E::kNameEdit, ""));
        // 40 characters are typed and 32 remain, and the cut name still counts as a valid one.
        EXPECT_TRUE(okWith(E::kNameEdit, QString(40, 'n')));
        EXPECT_EQ(DialogOperator::text(dialog, E::kNameEdit).size(), 32);
        EXPECT_FALSE(okWith(E::kAddressEdit, ""));
        EXPECT_TRUE(okWith(E::kAddressEdit, "127.0.0.1"));
        EXPECT_FALSE(okWith(E::kPortEdit, ""));
        // Characters that are not digits are dropped one by one instead of ending the input, so
        // "12ab3" becomes "123".
        DialogOperator::type(dialog, E::kPortEdit, "12ab3");
        EXPECT_EQ(DialogOperator::text(dialog, E::kPortEdit), "123");
        DialogOperator::type(dialog, E::kDescriptionEdit, QString(70, 'd'));
        EXPECT_EQ(DialogOperator::text(dialog, E::kDescriptionEdit).size(), 64);
        // The account boxes follow the automatic login check box, which starts off for a new site.
        // They have to be enabled before anything is typed into them.
        EXPECT_FALSE(DialogOperator::enabled(dialog, E::kUserCombo));
        EXPECT_FALSE(DialogOperator::enabled(dialog, E::kPasswordEdit));
        DialogOperator::click(dialog, E::kAutoLogin);
        EXPECT_TRUE(DialogOperator::enabled(dialog, E::kUserCombo));
        EXPECT_TRUE(DialogOperator::enabled(dialog, E::kPasswordLabel));
        DialogOperator::type(dialog, E::kUserCombo, QString(20, 'u'));
        DialogOperator::type(dialog, E::kPasswordEdit, QString(20, 'p'));
        EXPECT_EQ(DialogOperator::text(dialog, E::kUserCombo).size(), 16);
        EXPECT_EQ(DialogOperator::text(dialog, E::kPasswordEdit).size(), 16);
        // These ports leave OK enabled and are refused only when it is clicked. The playback and
        // setup ports are the live port plus 1 and plus 2, so 65534 would need 65536, one more
        // than a port can be. Twenty nines exceed 64 bits and must be refused too, not wrapped
        // round to some valid number.
        for (const QString& port : {QString("0"), QString("65534"), QString(20, '9')}) {
            DialogOperator::type(dialog, E::kPortEdit, port);
            EXPECT_TRUE(DialogOperator::enabled(dialog, IDOK));
            DialogOperator::click(dialog, IDOK);
        }
        DialogOperator::type(dialog, E::kPortEdit, "20000");
        // Differs from the stored "Lobby" only in case and is refused all the same. The dialog
        // stays open after the warning, so the next lines can put the name right and click OK
        // again.
        DialogOperator::type(dialog, E::kNameEdit, "LOBBY");
        DialogOperator::click(dialog, IDOK);
        DialogOperator::type(dialog, E::kNameEdit, "Front");
        DialogOperator::click(dialog, IDOK);
    });
    // Three answers for the refused ports and one for the duplicate name. The boxes open inside
    // the clicks of the callback above, so their answers are queued behind it.
    for (int i = 0; i < 4; ++i) {
        _operator.then(DialogOperator::answerBox());
    }
    ASSERT_EQ(runSite(site, true), IDOK);
    const std::wstring port = languageText("IDS_INVALID_PORT");
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{port, port, port, languageText("IDS_ENTER_DIFFERENT_SITE_NAME")}));
    EXPECT_STREQ(site.getName(), "Front");
    EXPECT_EQ(site.getLivePort(), 20000);
    // Only the live port was typed; the other two were derived from it.
    EXPECT_EQ(site.getPlaybackPort(), 20001);
    EXPECT_EQ(site.getSetupPort(), 20002);
    EXPECT_EQ(site.getDescription(), std::string(64, 'd'));
    EXPECT_EQ(site.getUser(), std::string(16, 'u'));
    EXPECT_EQ(site.getPassword(), std::string(16, 'p'));
    EXPECT_TRUE(site.getAutoLogin());
}

TEST_F(SiteEditorsTest, EditingKeepsItsOwnNameAndWithoutAutomaticLoginClearsTheAccount) {
    Site lobby = storeSite("Lobby");
    lobby.setCredentials("admin", true, "1234");
    // An id that no stored group has. The editor shows it as not available, and OK replaces it
    // with the id made from an empty text, so the dangling reference is not kept.
    lobby.setGroupId(UniqueID::valueOf("0f0e0d0c-0b0a-0908-0706-050403020100"));
    _operator.then([&](QWidget* dialog) {
        EXPECT_EQ(DialogOperator::text(dialog, E::kGroupList), QString::fromStdWString(languageText("IDS_NA")));
        EXPECT_EQ(DialogOperator::text(dialog, E::kPasswordEdit), QString::fromWCharArray(E::kPasswordPlaceholder));
        // The site starts with automatic login on, so this click turns it off, and OK then clears
        // both user and password.
        DialogOperator::click(dialog, E::kAutoLogin);
        DialogOperator::click(dialog, IDOK);
    });
    ASSERT_EQ(runSite(lobby, false), IDOK);
    // The container already holds a "Lobby", but it is the very site being edited, so no duplicate
    // warning may appear.
    EXPECT_TRUE(_operator.boxes().empty());
    EXPECT_STREQ(lobby.getName(), "Lobby");
    EXPECT_EQ(lobby.getUser(), "");
    EXPECT_EQ(lobby.getPassword(), "");
    EXPECT_FALSE(lobby.getAutoLogin());
    EXPECT_EQ(lobby.getGroupId(), UniqueID::valueOf(""));
}

// A name longer than the box takes when typed (a found recorder's, of up to 63 characters) is shown and
// kept whole: the box's limit holds what is typed, it cuts nothing.
TEST_F(SiteEditorsTest, ALongerStoredNameIsKeptWhole) {
    const std::string name(40, 'n');
    Site found = storeSite(name);
    _operator.then([&](QWidget* dialog) {
        EXPECT_EQ(DialogOperator::text(dialog, E::kNameEdit).size(), 40);
        DialogOperator::click(dialog, IDOK);
    });
    ASSERT_EQ(runSite(found, false), IDOK);
    EXPECT_EQ(found.getName(), name);
}

// The stored password never enters the box: the place holder keeps it, typing replaces it.
void checkPlaceholder(DialogOperator& op, const std::function<intptr_t(Site&)>& run) {
    // The site carries a digest here, so the untouched pass can tell whether exactly the stored
    // value came back or the place holder's text was saved over it.
    const std::string stored = passwordDigest("1234");
    // The first pass clicks OK without touching the box and must get the digest back. The second
    // types "abcd" and must get that text instead.
    for (const bool retype : {false, true}) {
        Site site;
        site.setName("Gate");
        site.setAddress("10.0.0.2");
        site.setCredentials("admin", true, stored.c_str());
        op.then([retype](QWidget* dialog) {
            EXPECT_EQ(DialogOperator::text(dialog, E::kPasswordEdit), QString::fromWCharArray(E::kPasswordPlaceholder));
            if (retype) {
                DialogOperator::type(dialog, E::kPasswordEdit, "abcd");
            }
            DialogOperator::click(dialog, IDOK);
        });
        ASSERT_EQ(run(site), IDOK);
        EXPECT_EQ(site.getPassword(), retype ? std::string("abcd") : stored);
    }
    // A site without a password shows an empty box, so the place holder appears only where there
    // is something to keep.
    Site fresh;
    op.then([](QWidget* dialog) {
        EXPECT_EQ(DialogOperator::text(dialog, E::kPasswordEdit), "");
        DialogOperator::click(dialog, IDCANCEL);
    });
    EXPECT_EQ(run(fresh), IDCANCEL);
}

TEST_F(SiteEditorsTest, ThePlaceholderKeepsTheStoredPassword) {
    checkPlaceholder(_operator, [this](Site& site) { return runSite(site, false); });
}

// Repeats the fixture under a brand whose database is opened with encryption on. Only the brand
// differs, so the same place holder check runs against the other kind of storage.
class EncryptedSiteEditorsTest : public SiteEditorsTest {
protected:
    EncryptedSiteEditorsTest() : SiteEditorsTest("DIVEZ11_Oakt") {}
};

TEST_F(EncryptedSiteEditorsTest, ThePlaceholderKeepsTheStoredPassword) {
    // Without this the test could pass on a brand that doesn't encrypt and would merely repeat the
    // plain one.
    ASSERT_TRUE(OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
    checkPlaceholder(_operator, [this](Site& site) { return runSite(site, false); });
}

TEST_F(SiteEditorsTest, TheCreateButtonAddsAndSelectsASiteGroup) {
    // With another group already stored, the list showing "Floor 1" proves that the new group was
    // selected, not that it was the only choice.
    storeGroup("Basement", 0);
    Site site;
    _operator.then([](QWidget* dialog) {
        DialogOperator::type(dialog, E::kNameEdit, "Front");
        DialogOperator::type(dialog, E::kAddressEdit, "127.0.0.1");
        // The group editor runs inside the click.
        DialogOperator::click(dialog, E::kCreateGroup);
        EXPECT_EQ(DialogOperator::text(dialog, E::kGroupList), "Floor 1");
        DialogOperator::click(dialog, IDOK);
    });
    // Serves the group editor that opens inside the kCreateGroup click. The spaces round the name
    // must be gone both in the site editor's list and in the stored group.
    _operator.then([](QWidget* group) {
        DialogOperator::type(group, GroupSetupDialog::kNameEdit, "  Floor 1 ");
        DialogOperator::click(group, IDOK);
    });
    ASSERT_EQ(runSite(site, true), IDOK);
    GroupContainer& groups = *GroupContainer::getInstance(0);
    // Looks the site's group id up in the container, which shows that the group was really stored
    // and not just displayed.
    const Group* made = groups.find(site.getGroupId());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "Floor 1");
    EXPECT_EQ(groups.records().size(), 2u);
}

TEST_F(SiteEditorsTest, GroupNamesAreTrimmedAndUniqueWithinTheirKind) {
    const UniqueID floor = storeGroup("Floor 1", 0);
    storeGroup("Floor 2", 0);
    storeGroup("Floor 3", 1);
    using G = GroupSetupDialog;
    // One row is one run of the group editor. With same set, the stored "Floor 1" is edited;
    // otherwise a new group of the given kind is added. A result of IDCANCEL means that OK was
    // refused and the dialog had to be cancelled.
    struct Case {
        int32_t kind;
        bool same;
        QString typed;
        std::vector<std::wstring> boxes;
        intptr_t result;
        std::string name;
    };
    const std::wstring duplicate = languageText("IDS_ENTER_DIFFERENT_GROUP_NAME");
    // A group may take its own name in another case. "  floor 2  " trims to a name that differs
    // from "Floor 2" only in case and is refused with a box. "floor 3" passes as kind 0 because
    // "Floor 3" is of kind 1. Blanks trim to nothing and are refused without a box.
    const Case cases[] = {
        {0, true, "FLOOR 1", {}, IDOK, "FLOOR 1"},
        {0, false, "  floor 2  ", {duplicate}, IDCANCEL, ""},
        {0, false, "floor 3", {}, IDOK, "floor 3"},
        {1, false, "   ", {}, IDCANCEL, ""},
        {1, false, " Lobby ", {}, IDOK, "Lobby"},
    };
    for (const Case& c : cases) {
        // A new operator for each case, so that boxes() holds only the warnings of that case.
        DialogOperator op;
        // The stored group is copied, so typing in the dialog can't change the container's record
        // through this variable.
        Group group = c.same ? *GroupContainer::getInstance(0)->find(floor) : Group(c.kind);
        if (!c.same) {
            group.setName("");
        }
        op.then([&c](QWidget* dialog) {
            DialogOperator::type(dialog, G::kNameEdit, c.typed);
            // OK is enabled even for a name of blanks alone: the trimming and the refusal happen
            // on the click.
            EXPECT_TRUE(DialogOperator::enabled(dialog, IDOK)) << c.typed.toStdString();
            // A refused name leaves the dialog open, with its warning answered inside the click.
            DialogOperator::click(dialog, IDOK);
            if (c.result == IDCANCEL) {
                DialogOperator::click(dialog, IDCANCEL);
            }
        });
        // An answer is queued only where a warning is expected, so no callback is left over when
        // the name is accepted.
        if (!c.boxes.empty()) {
            op.then(DialogOperator::answerBox());
        }
        EXPECT_EQ(runGroup(group, c.same ? G::kEdit : G::kAdd), c.result) << c.typed.toStdString();
        EXPECT_EQ(op.boxes(), c.boxes) << c.typed.toStdString();
        if (c.result == IDOK) {
            EXPECT_EQ(group.getName(), c.name);
        }
    }
}

TEST_F(SiteEditorsTest, DeleteModeStartsUncheckedAndReturnsTheChoice) {
    using G = GroupSetupDialog;
    for (const bool check : {false, true}) {
        // A new group for each pass, so a choice made in one can't show up as the starting state
        // of the next.
        Group group(0);
        group.setName("Floor 1");
        _operator.then([check](QWidget* dialog) {
            EXPECT_FALSE(DialogOperator::item(dialog, G::kNameEdit)->isVisible());
            EXPECT_TRUE(DialogOperator::item(dialog, G::kDeleteMembers)->isVisible());
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(DialogOperator::item(dialog, G::kDeleteMembers))->isChecked());
            EXPECT_TRUE(DialogOperator::text(dialog, G::kLabel).contains("Floor 1"));
            if (check) {
                DialogOperator::click(dialog, G::kDeleteMembers);
            }
            DialogOperator::click(dialog, IDOK);
        });
        ASSERT_EQ(runGroup(group, G::kDelete), IDOK);
        EXPECT_EQ(group.getDeleteMembers(), check);
        EXPECT_EQ(group.getName(), "Floor 1");
    }
}

namespace {
// Has to be called while the dialog is open, since it draws the live widget. An existing picture
// of the same name is replaced.
void savePng(QWidget* window, const std::string& name) {
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
}
} // namespace

// The editors as they look in English and in Korean: the site editor adding and editing, the group editor
// in its three modes.
TEST_F(SiteEditorsTest, TheEditorsArePicturedInEnglishAndKorean) {
    const UniqueID floor = storeGroup("Floor 1", 0);
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        LanguageIdentifier::getInstance()->setLanguage(language);
        // A string of its own that the callbacks capture by value; C++17 lambdas can't capture the
        // structured binding itself.
        const std::string tail = std::string(suffix);
        Site fresh;
        _operator.then([tail](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdWString(), languageText("IDS_ADD_SITE"));
            savePng(dialog, "SiteEditorAdd" + tail);
            DialogOperator::click(dialog, IDCANCEL);
        });
        EXPECT_EQ(runSite(fresh, true), IDCANCEL);
        // The language is part of the name because both passes store into the same table, where
        // site names must differ. The changes that follow touch only the copy, not the stored
        // record.
        Site stored = storeSite("Lobby " + tail);
        stored.setDescription("Main entrance");
        stored.setCredentials("admin", true, "1234");
        stored.setGroupId(floor);
        stored.setLayout(4);
        _operator.then([tail](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdWString(), languageText("IDS_EDIT_SITE"));
            EXPECT_EQ(DialogOperator::text(dialog, E::kGroupList), "Floor 1");
            EXPECT_EQ(DialogOperator::text(dialog, E::kLayoutList), "4x4");
            savePng(dialog, "SiteEditorEdit" + tail);
            DialogOperator::click(dialog, IDCANCEL);
        });
        EXPECT_EQ(runSite(stored, false), IDCANCEL);
        for (const auto& [mode, name] : {std::pair{GroupSetupDialog::kAdd, "Add"}, std::pair{GroupSetupDialog::kEdit, "Edit"},
                                         std::pair{GroupSetupDialog::kDelete, "Delete"}}) {
            Group group = *GroupContainer::getInstance(0)->find(floor);
            // The name is copied through an init capture for the same reason as tail.
            _operator.then([tail, name = std::string(name)](QWidget* dialog) {
                savePng(dialog, "GroupEditor" + name + tail);
                DialogOperator::click(dialog, IDCANCEL);
            });
            EXPECT_EQ(runGroup(group, mode), IDCANCEL);
        }
    }
    // The language belongs to a process-wide instance, so it is set back to English for the tests
    // that run afterwards.
    LanguageIdentifier::getInstance()->setLanguage(1033);
}

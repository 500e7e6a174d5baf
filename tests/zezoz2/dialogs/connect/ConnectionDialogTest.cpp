// The connection dialog and its pages on real site and favorite tables, with stand-ins for the viewer
// control's storage listing and the integration server's device list, and a window in the main window's
// place that receives the requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "fixtures/DialogOperator.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/connect/ConnectAutoSitePage.h"
#include "zezoz2/dialogs/connect/ConnectBackupPage.h"
#include "zezoz2/dialogs/connect/ConnectFavoritePage.h"
#include "zezoz2/dialogs/connect/ConnectSiteIMSPage.h"
#include "zezoz2/dialogs/connect/IMSDeviceSite.h"
#include "zezoz2/dialogs/connect/ConnectSitePage.h"
#include "zezoz2/dialogs/connect/ConnectStoragePage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/dialogs/connect/LocalStorageEntries.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {
// Stands where the main window does: keeps what each request carried.
class Receiver : public CWnd {
public:
    // A copy of what a request carried, since the sender's item is only known to exist during the
    // call. The visibility is read on arrival, which lets a test tell whether the dialog was
    // hidden before or after sending.
    struct Request {
        uint32_t message;
        std::wstring text;
        Site site;
        int32_t mode;
        bool dialogVisible;
    };
    std::vector<Request> requests;
    // Not owned; open() points it at the newest dialog. While it is null, a request is recorded as
    // coming from a hidden dialog.
    CWnd* dialog = nullptr;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        // Takes the whole range 0x509 to 0x514 and answers 0; other messages go on to CWnd. A
        // number in the range without a branch below is still recorded, with empty text and a
        // default site.
        if (message >= 0x509 && message <= 0x514) {
            Request request{message, L"", Site(), static_cast<int32_t>(lParam), dialog && dialog->isWindowVisible()};
            // Used only for 0x509 and 0x50A. With 0x513 and 0x514 the same parameter points to a
            // wide string, so the item must not be touched there.
            auto* item = reinterpret_cast<ConnectionItem*>(wParam);
            if (message == 0x509) {
                request.site = static_cast<ConnectionSiteItem*>(item)->site();
            } else if (message == 0x50A) {
                request.text = platform::sys::ansiToWide(static_cast<ConnectionFavoriteItem*>(item)->favorite().getName());
            } else if (message == 0x513 || message == 0x514) {
                request.text = reinterpret_cast<const wchar_t*>(wParam);
            }
            requests.push_back(request);
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
};

// Creating a folder that exists is no error, so the call can be repeated. The result of saving is
// not checked: the pictures are for looking at and decide no test.
void savePng(QWidget* window, const std::string& name) {
    fs::create_directories(DVR_TEST_PNG_DIR);
    window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
}

IMSIPDevice device(const std::u16string& name, int32_t port, int32_t cameras = 4) {
    // Zeroing the record first is what ends the shorter texts, because the copies below write no
    // terminator. Only the name is cut to its field, at 40 characters; the fixed texts have to fit
    // as they are.
    IMSIPDevice record{};
    record.size = sizeof(IMSIPDevice);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 40), record.deviceName);
    const std::u16string address = u"127.0.0.1", login = u"viewer", password = u"secret";
    std::copy(address.begin(), address.end(), record.address);
    std::copy(login.begin(), login.end(), record.loginName);
    std::copy(password.begin(), password.end(), record.password);
    record.port = port;
    record.videoInCount = cameras;
    return record;
}
} // namespace

class ConnectionDialogTest : public ::testing::Test {
protected:
    // The order matters: the program folder and the language come first, then the OEM, which
    // decides how the site table is opened. The receiver is created last and must exist before
    // open() makes it a dialog's parent.
    ConnectionDialogTest() {
        const fs::path built(DVR_BIN_DIR);
        // Works on a copy in the temporary folder, which also holds the database, so a test leaves
        // the built files alone.
        fs::copy(built / "lnf", _folder.file("lnf"), fs::copy_options::recursive);
        ProgramState::setProgramFolder(_folder.path());
        LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
        LanguageIdentifier::getInstance()->setLanguage(1033);
        OemFactory factory;
        OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(_folder.file("lnf/zezoz2")));
        SiteContainer::getInstance()->open(database(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        FavoriteContainer::getInstance()->open(database());
        GroupContainer::getInstance(0)->open(database());
        GroupContainer::getInstance(1)->open(database());
        // Starts with all rights; a test about rights replaces the value before it opens its
        // dialog.
        Authorizer::getInstance()->user().setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(_receiver.create(L"", L"", WS_POPUP, CRect(0, 0, 900, 700), nullptr, 0));
    }
    // The containers and identifiers are singletons that outlive the fixture, so they are closed
    // and the user is reset here. Otherwise the next test would start with this one's rights and
    // records.
    ~ConnectionDialogTest() override {
        _receiver.destroyWindow();
        Authorizer::getInstance()->user() = User();
        SiteContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
        GroupContainer::getInstance(0)->close();
        GroupContainer::getInstance(1)->close();
        OemIdentifier::getInstance()->release();
        LanguageIdentifier::getInstance()->clear();
    }
    // Sites, favorites and both group tables share this one file, so comparing it covers them all.
    std::string database() { return _folder.file("app.db"); }

    Site storeSite(const std::string& name, const std::string& address = "127.0.0.1") {
        auto site = std::make_unique<Site>();
        site->setName(name);
        site->setAddress(address);
        site->setDescription(name + " desk");
        // Copied before add, which receives the unique_ptr itself and may empty it; reading
        // through site afterwards could dereference null.
        const Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }
    void storeFavorite(const std::string& name) {
        auto favorite = std::make_unique<Favorite>();
        favorite->setName(name);
        EXPECT_TRUE(FavoriteContainer::getInstance()->add(favorite));
    }
    // The dialog without a modal loop, owned by the receiver.
    std::unique_ptr<ConnectionDialog> open(int32_t mode, bool onBackupPage = false) {
        // The tag type picks the constructor that asks for the backup page; whether the mode
        // honours the wish is the dialog's decision.
        auto dialog = onBackupPage ? std::make_unique<ConnectionDialog>(mode, nullptr, ConnectionDialog::OnBackupPage{}, &_receiver)
                                   : std::make_unique<ConnectionDialog>(mode, nullptr, &_receiver);
        EXPECT_TRUE(dialog->create(ConnectionDialog::kTemplateId, &_receiver));
        dialog->showWindow(SW_SHOW);
        // From here on the receiver can note whether this dialog is visible when a request comes
        // in.
        _receiver.dialog = dialog.get();
        QApplication::processEvents();
        return dialog;
    }
    // Asks about visibility relative to the dialog, so the answer depends on the control and what
    // lies between, not on whether the dialog itself is on screen.
    static bool shown(ConnectionDialog& dialog, uint32_t id) { return dialog.getDlgItem(id)->widget()->isVisibleTo(dialog.widget()); }
    static bool enabled(ConnectionDialog& dialog, uint32_t id) { return dialog.getDlgItem(id)->isWindowEnabled(); }
    static void selectRow(ConnectPage& page, int row) {
        // Passing the flag as both state and mask changes the selection alone and leaves the row's
        // other state bits as they were.
        page.list().setItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        QApplication::processEvents();
    }
    static void showTab(ConnectionDialog& dialog, int tab) {
        dialog.tab().setCurSel(tab);
        // Setting a tab by code sends no change notice, as with the Windows control, so the notice
        // a click would cause is sent by hand. Without it the dialog would keep showing the old
        // page.
        NMHDR header{dialog.tab().handle(), ConnectionDialog::kTab, TCN_SELCHANGE};
        sendMessage(dialog.handle(), WM_NOTIFY, ConnectionDialog::kTab, reinterpret_cast<LPARAM>(&header));
        QApplication::processEvents();
    }

    // Declared first and so destroyed last: the folder goes only after the operator and the
    // receiver, and after the destructor has closed the tables in it.
    TempDir _folder;
    Receiver _receiver;
    DialogOperator _operator;
};

TEST_F(ConnectionDialogTest, EachModeHasItsPagesCaptionsAndButtons) {
    struct Case {
        int32_t mode;
        std::vector<std::wstring> captions;
        std::vector<std::string> pages;
        bool reload;
    };
    // Modes 3 to 5 put the integration server's page in place of the stored sites. They are also
    // the ones with a reload button, which takes the place of Add, Edit and Remove.
    const std::vector<Case> cases = {
        {0, {L"Site", L"Favorite", L"Auto detection"}, {"ConnectSitePage", "ConnectFavoritePage", "ConnectAutoSitePage"}, false},
        {1, {L"Site", L"Auto detection", L"Backup", L"Storage"},
         {"ConnectSitePage", "ConnectAutoSitePage", "ConnectBackupPage", "ConnectStoragePage"}, false},
        {2, {L"Site", L"Auto detection"}, {"ConnectSitePage", "ConnectAutoSitePage"}, false},
        {3, {L"Site"}, {"ConnectSiteIMSPage"}, true},
        {4, {L"Site", L"Backup", L"Storage"}, {"ConnectSiteIMSPage", "ConnectBackupPage", "ConnectStoragePage"}, true},
        {5, {L"Site"}, {"ConnectSiteIMSPage"}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        auto dialog = open(test.mode);
        ASSERT_EQ(dialog->tab().getItemCount(), static_cast<int>(test.captions.size()));
        for (size_t tab = 0; tab < test.captions.size(); ++tab) {
            EXPECT_EQ(dialog->tab().getItemText(static_cast<int>(tab)), test.captions[tab]);
            // A tab's position is not its page's key, so the key is looked up per mode. Backup,
            // for example, is the third tab in mode 1 and the second in mode 4.
            const int32_t key = ConnectionDialog::tabsOf(test.mode)[tab].key;
            ConnectPage* page = dialog->page(key);
            ASSERT_NE(page, nullptr);
            // The compiler's type name may carry extra characters around the class name, hence a
            // search and not a comparison. "ConnectSitePage" does not occur in
            // "ConnectSiteIMSPage", so the two pages cannot be mistaken for each other.
            const std::string name = typeid(*page).name();
            EXPECT_NE(name.find(test.pages[tab]), std::string::npos) << name;
            EXPECT_EQ(name.find(test.pages[tab] + "X"), std::string::npos);
        }
        EXPECT_EQ(shown(*dialog, ConnectionDialog::kReloadButton), test.reload);
        for (uint32_t id : {ConnectionDialog::kAddButton, ConnectionDialog::kEditButton, ConnectionDialog::kRemoveButton}) {
            EXPECT_EQ(shown(*dialog, id), !test.reload);
        }
        EXPECT_EQ(dialog->getDlgItemText(IDOK), L"Connection");
        EXPECT_EQ(dialog->getDlgItemText(IDCANCEL), L"Close");
        if (!test.reload) {
            EXPECT_EQ(dialog->getDlgItemText(ConnectionDialog::kAddButton), L"Add...");
            EXPECT_EQ(dialog->getDlgItemText(ConnectionDialog::kEditButton), L"Edit...");
        }
        EXPECT_EQ(dialog->currentPageKey(), 0);
        EXPECT_TRUE(dialog->page(0)->isWindowVisible());
        dialog->destroyWindow();
    }
}

TEST_F(ConnectionDialogTest, TheStartingKeyChoosesTheTabOnlyInPlayback) {
    // Mode 1 follows the wish and opens on index 2, its Backup tab. Mode 4 has a Backup tab as
    // well but still opens on the first one, which is what the second half checks.
    auto playback = open(1, true);
    EXPECT_EQ(playback->tab().getCurSel(), 2);
    EXPECT_EQ(playback->currentPageKey(), ConnectionDialog::kBackupPage);
    EXPECT_TRUE(playback->page(ConnectionDialog::kBackupPage)->isWindowVisible());
    EXPECT_FALSE(playback->page(ConnectionDialog::kSitePage)->isWindowVisible());
    playback->destroyWindow();
    auto ims = open(4, true);
    EXPECT_EQ(ims->tab().getCurSel(), 0);
    EXPECT_EQ(ims->currentPageKey(), ConnectionDialog::kSitePage);
    EXPECT_EQ(ims->tab().getItemText(ims->tab().getCurSel()), L"Site");
    ims->destroyWindow();
}

TEST_F(ConnectionDialogTest, TheRightsOfTheModeDecideConnectAndEnter) {
    storeSite("Lobby");
    struct Case {
        uint32_t authority;
        std::vector<bool> allowed; // modes 0 to 2
    };
    // One bit per mode allows connecting: 0x100 for mode 0, 0x10000 for mode 1 and 0x1000000 for
    // mode 2. Bit 0x1 allows editing sites and no connection, so the two rights are shown to be
    // independent.
    const std::vector<Case> cases = {
        {0, {false, false, false}},
        {0x100, {true, false, false}},
        {0x10000, {false, true, false}},
        {0x1000000, {false, false, true}},
        {0x1, {false, false, false}},
    };
    for (const Case& test : cases) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << std::hex << test.authority << " mode " << mode);
            // Set before the dialog is built, so the buttons are judged by these rights from the
            // start.
            Authorizer::getInstance()->user().setAuthority(test.authority);
            auto dialog = open(mode);
            ConnectPage& page = *dialog->page(0);
            selectRow(page, 0);
            EXPECT_EQ(enabled(*dialog, IDOK), test.allowed[static_cast<size_t>(mode)]);
            EXPECT_EQ(enabled(*dialog, ConnectionDialog::kEditButton), test.authority == 0x1);
            _receiver.requests.clear();
            // Enter, as the default button takes it.
            sendMessage(dialog->handle(), WM_COMMAND, IDOK, 0);
            // The command goes straight to the dialog and passes by the disabled button, so the
            // refusal has to come from the command's own check of the rights.
            EXPECT_EQ(_receiver.requests.size(), test.allowed[static_cast<size_t>(mode)] ? 1u : 0u);
            EXPECT_EQ(dialog->isWindowVisible(), !test.allowed[static_cast<size_t>(mode)]) << "a refusal keeps it open";
            dialog->destroyWindow();
        }
    }
}

TEST_F(ConnectionDialogTest, TheListNoticesEnableAddUpToTheTablesLimits) {
    auto dialog = open(0);
    // The notice carries the number of rows in its first parameter and the selected row in its
    // second, where -1 stands for no selection.
    struct Case {
        uint32_t notice;
        WPARAM rows;
        LPARAM selected;
        bool add, edit, connect;
    };
    // Add stays on below the limit and goes off at it: 2999 rows against 3000 for 0x600, and 999
    // against 1000 for 0x601. The other three notices never enable Add or Edit. Connect follows
    // the selection alone: 0x602 with 0 rows and selected row 0 still enables it.
    const std::vector<Case> cases = {
        {0x600, 2999, -1, true, false, false}, {0x600, 3000, 0, false, true, true},
        {0x601, 999, 5, true, true, true},     {0x601, 1000, -1, false, false, false},
        {0x602, 0, 0, false, false, true},     {0x603, 1, -1, false, false, false},
        {0x604, 1, 0, false, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << test.notice << std::dec << " " << test.rows);
        EXPECT_EQ(sendMessage(dialog->handle(), test.notice, test.rows, test.selected), 0);
        EXPECT_EQ(enabled(*dialog, ConnectionDialog::kAddButton), test.add);
        EXPECT_EQ(enabled(*dialog, ConnectionDialog::kEditButton), test.edit);
        EXPECT_EQ(enabled(*dialog, ConnectionDialog::kRemoveButton), test.edit);
        EXPECT_EQ(enabled(*dialog, IDOK), test.connect);
    }
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, TheLastColumnMakesRoomForTheScrollBarFrom29Rows) {
    // Names run from "Site 0" to "Site 27", 28 rows that fit without a scroll bar. "Site 28",
    // added later, is the 29th and brings the bar.
    for (int i = 0; i < 28; ++i) {
        storeSite("Site " + std::to_string(i));
    }
    auto few = open(0);
    SortableListCtrl& list = few->page(0)->list();
    const int wide = list.getColumnWidth(2);
    // The columns fill the list inside its border, with no room left and no horizontal scrolling.
    EXPECT_EQ(list.getColumnWidth(0) + list.getColumnWidth(1) + wide, list.getClientRect().width() - 2);
    few->destroyWindow();
    storeSite("Site 28");
    auto many = open(0);
    // The bar's width is taken from the last column alone, so the columns still fill the list
    // without a horizontal bar.
    EXPECT_EQ(many->page(0)->list().getColumnWidth(2), wide - systemScrollBarWidth());
    many->destroyWindow();
}

TEST_F(ConnectionDialogTest, SizesAreWrittenInTheirTwoFormats) {
    struct Case {
        uint64_t bytes;
        const wchar_t* storage;
        const wchar_t* backup;
    };
    // Both use steps of 1000. The storage form cuts off: whole numbers up to GB and one decimal
    // for TB, so 2560000000000 gives 2.5TB. The backup form rounds to one decimal and gives 2.6TB.
    // It picks the unit before rounding, which is why 999999 reads 1000.0KB and not 1.0MB.
    const std::vector<Case> cases = {
        {999, L"999B", L"999B"},
        {1000, L"1KB", L"1.0KB"},
        {999999, L"999KB", L"1000.0KB"},
        {1000000, L"1MB", L"1.0MB"},
        {999999999, L"999MB", L"1000.0MB"},
        {1000000000, L"1GB", L"1.0GB"},
        {999999999999ull, L"999GB", L"1000.0GB"},
        {1000000000000ull, L"1.0TB", L"1.0TB"},
        {1099999999999ull, L"1.0TB", L"1.1TB"},
        {1500000000000ull, L"1.5TB", L"1.5TB"},
        {2560000000000ull, L"2.5TB", L"2.6TB"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(formatStorageSize(test.bytes), test.storage) << test.bytes;
        EXPECT_EQ(formatBackupSize(test.bytes), test.backup) << test.bytes;
    }
}

TEST_F(ConnectionDialogTest, ThePeriodFollowsTheChosenDateAndTimeFormats) {
    AppConstants& constants = *AppConstants::getInstance();
    // The constants are a singleton shared by the whole test program, so the present formats are
    // kept here and put back at the end.
    const int32_t date = constants.getDateFormatId(), time = constants.getTimeFormatId();
    const DateTime from(2026, 3, 4, 5, 6, 7, 0), to(2026, 12, 31, 23, 59, 58, 0);
    struct Case {
        int32_t dateId, timeId;
        const wchar_t* text;
    };
    // Time format 0 counts twelve hours, so 23:59:58 becomes 11:59:58 PM; format 1 counts 24. Date
    // format 8 puts the day first, so 4 March reads 04/03/2026.
    for (const Case& test : {Case{0, 0, L"2026-03-04 05:06:07 AM ~ 2026-12-31 11:59:58 PM"},
                             Case{8, 1, L"04/03/2026 05:06:07 ~ 31/12/2026 23:59:58"}}) {
        constants.setDateFormatId(test.dateId);
        constants.setTimeFormatId(test.timeId);
        EXPECT_EQ(formatStoragePeriod(from, to), test.text);
    }
    constants.setDateFormatId(date);
    constants.setTimeFormatId(time);
}

TEST_F(ConnectionDialogTest, ConnectOnASiteHidesTheDialogThenSendsTheSite) {
    // Stored in reverse order of name, so that finding Alpha in row 0 shows sorting and not the
    // order of storing.
    storeSite("Beta", "10.0.0.2");
    storeSite("Alpha", "10.0.0.1");
    auto dialog = open(0);
    ConnectPage& page = *dialog->page(0);
    ASSERT_EQ(page.list().getItemCount(), 2);
    EXPECT_EQ(page.list().getItemText(0, 0), L"Alpha") << "sorted by name";
    EXPECT_EQ(page.list().getItemText(0, 2), L"Alpha desk");
    // A double click with no row selected does nothing.
    NMITEMACTIVATE click{};
    click.hdr = {page.list().handle(), ConnectPage::kList, NM_DBLCLK};
    click.iItem = -1;
    sendMessage(page.handle(), WM_NOTIFY, ConnectPage::kList, reinterpret_cast<LPARAM>(&click));
    QApplication::processEvents();
    EXPECT_TRUE(_receiver.requests.empty());
    EXPECT_TRUE(dialog->isWindowVisible());
    selectRow(page, 1);
    // The same notice as before, still with item -1, now connects. The page therefore goes by the
    // list's selected row and not by the row named in the notice.
    sendMessage(page.handle(), WM_NOTIFY, ConnectPage::kList, reinterpret_cast<LPARAM>(&click));
    QApplication::processEvents();
    ASSERT_EQ(_receiver.requests.size(), 1u);
    EXPECT_EQ(_receiver.requests[0].message, 0x509u);
    EXPECT_EQ(std::string(_receiver.requests[0].site.getName()), "Beta");
    EXPECT_EQ(_receiver.requests[0].mode, 0);
    EXPECT_FALSE(_receiver.requests[0].dialogVisible) << "hidden before the request";
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, AddEditAndRemoveSitesThroughTheEditor) {
    storeSite("Alpha");
    auto dialog = open(0);
    ConnectPage& page = *dialog->page(0);
    // The answer is queued before the command because the editor is modal: the operator has to be
    // ready when its window appears.
    _operator.then([](QWidget* editor) {
        DialogOperator::type(editor, SiteSetupDialog::kNameEdit, "Zulu");
        DialogOperator::type(editor, SiteSetupDialog::kAddressEdit, "127.0.0.9");
        DialogOperator::click(editor, IDOK);
    });
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kAddButton, 0);
    // Waiting runs the event loop, so the check holds whether the editor ends inside sendMessage
    // or later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemCount() == 2; }));
    EXPECT_EQ(page.list().getItemText(1, 0), L"Zulu") << "appended, not sorted in";
    EXPECT_EQ(page.selectedRow(), -1);
    // The list and the table are checked separately, since a new row alone would not show that the
    // site was stored.
    EXPECT_EQ(SiteContainer::getInstance()->records().size(), 2u);
    // Edit replaces the row's texts and the stored record.
    selectRow(page, 1);
    _operator.then([](QWidget* editor) {
        DialogOperator::type(editor, SiteSetupDialog::kNameEdit, "Yankee");
        DialogOperator::click(editor, IDOK);
    });
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kEditButton, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemText(1, 0) == L"Yankee"; }));
    Site stored;
    {
        // The records are read under the container's mutex and the site is copied out, so nothing
        // points into the table once the lock is released.
        MutexLock lock(SiteContainer::getInstance()->mutex());
        for (const auto& [id, site] : SiteContainer::getInstance()->records()) {
            if (std::string(site->getName()) != "Alpha") {
                stored = *site;
            }
        }
    }
    EXPECT_EQ(std::string(stored.getName()), "Yankee");
    // A cancelled editor changes nothing.
    _operator.then([](QWidget* editor) { DialogOperator::click(editor, IDCANCEL); });
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kAddButton, 0);
    // The row count is 2 before and after a cancel, so it cannot show that the editor has been
    // answered. The operator's own state can.
    ASSERT_TRUE(QTest::qWaitFor([&] { return _operator.done(); }));
    QApplication::processEvents();
    EXPECT_EQ(page.list().getItemCount(), 2);
    // Remove asks first; No keeps the row, Yes removes it from the list and the table.
    _operator.then([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kRemoveButton, 0);
    // As with the cancelled editor, No changes no count, so the wait is on the operator again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return _operator.done(); }));
    QApplication::processEvents();
    EXPECT_EQ(page.list().getItemCount(), 2);
    _operator.then(DialogOperator::answerBox());
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kRemoveButton, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemCount() == 1; }));
    EXPECT_EQ(_operator.boxes().back(), languageText("IDS_CONFIRM_REMOVE_SITES"));
    EXPECT_EQ(SiteContainer::getInstance()->records().size(), 1u);
    EXPECT_FALSE(enabled(*dialog, ConnectionDialog::kEditButton)) << "the notice after removal has no row";
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, FavoritesAreListedRemovedAndConnected) {
    // Night is stored first but Day is listed first. Removing row 0 therefore takes Day away, and
    // the later connection in row 0 has to carry Night.
    storeFavorite("Night");
    storeFavorite("Day");
    auto dialog = open(0);
    showTab(*dialog, 1);
    ConnectPage& page = *dialog->page(ConnectionDialog::kFavoritePage);
    ASSERT_EQ(page.list().getItemCount(), 2);
    EXPECT_EQ(page.list().getItemText(0, 0), L"Day");
    selectRow(page, 0);
    _operator.then(DialogOperator::answerBox());
    sendMessage(dialog->handle(), WM_COMMAND, ConnectionDialog::kRemoveButton, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemCount() == 1; }));
    EXPECT_EQ(_operator.boxes().back(), languageText("IDS_CONFIRM_REMOVE_FAVORITES"));
    EXPECT_EQ(FavoriteContainer::getInstance()->records().size(), 1u);
    // Selected again because the earlier selection belonged to the removed row; the command needs
    // a selected row to connect.
    selectRow(page, 0);
    sendMessage(dialog->handle(), WM_COMMAND, IDOK, 0);
    ASSERT_EQ(_receiver.requests.size(), 1u);
    EXPECT_EQ(_receiver.requests[0].message, 0x50Au);
    EXPECT_EQ(_receiver.requests[0].text, L"Night");
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, IntegrationServerDevicesAreSearchedWithoutAskingAgain) {
    int asked = 0;
    // Stands in for the server: it counts the calls, fills in three devices and returns their
    // number. Two names differ only in case and both must be listed, so rows are not merged by
    // name.
    ConnectSiteIMSPage page([&](std::vector<IMSIPDevice>& devices) {
        ++asked;
        devices = {device(u"Front DVR", 9000, 0), device(u"front dvr", 9100), device(u"Back", 9200)};
        return 3;
    });
    auto dialog = open(3);
    // The page as the dialog holds it, with the stand-in server.
    ASSERT_TRUE(page.createInTab(ConnectSiteIMSPage::kTemplateId, dialog.get(), dialog->getDlgItem(ConnectionDialog::kPageFrame)));
    page.showWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemCount() == 3; }));
    EXPECT_EQ(asked, 1);
    // The search matches part of a name and minds the case: "DVR" finds "Front DVR" but not "front
    // dvr".
    page.setDlgItemText(ConnectSiteIMSPage::kSearchEdit, L"DVR");
    sendMessage(page.handle(), WM_COMMAND, ConnectSiteIMSPage::kSearchButton, 0);
    ASSERT_EQ(page.list().getItemCount(), 1);
    EXPECT_EQ(page.list().getItemText(0, 0), L"Front DVR");
    page.setDlgItemText(ConnectSiteIMSPage::kSearchEdit, L"");
    sendMessage(page.handle(), WM_COMMAND, ConnectSiteIMSPage::kSearchButton, 0);
    EXPECT_EQ(page.list().getItemCount(), 3);
    EXPECT_EQ(asked, 1) << "a search never asks the server";
    // A text is left in the field on purpose, so that the reload has something to empty.
    page.setDlgItemText(ConnectSiteIMSPage::kSearchEdit, L"Back");
    sendMessage(page.handle(), WM_COMMAND, ConnectSiteIMSPage::kReloadButton, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page.getDlgItemText(ConnectSiteIMSPage::kSearchEdit), L"") << "a reload empties the search";
    // Finds the device's row by its name instead of relying on a fixed order, as Back may be
    // listed before it.
    const int front = page.list().getItemText(0, 0) == L"Front DVR" ? 0 : 1;
    selectRow(page, front);
    // The mode goes in as the first parameter and comes out as the mode of the request, checked
    // below.
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 3, 0);
    ASSERT_EQ(_receiver.requests.size(), 1u);
    const Site& site = _receiver.requests[0].site;
    EXPECT_EQ(std::string(site.getName()), "Front DVR");
    // The device gives one port, 9000, for live. Playback and setup use the next two, 9001 and
    // 9002.
    EXPECT_EQ(site.getLivePort(), 9000);
    EXPECT_EQ(site.getPlaybackPort(), 9001);
    EXPECT_EQ(site.getSetupPort(), 9002);
    EXPECT_EQ(site.getUser(), "viewer");
    EXPECT_TRUE(site.getAutoLogin());
    EXPECT_EQ(site.getCameraCount(), 16) << "a count of 0 keeps the default";
    EXPECT_EQ(_receiver.requests[0].mode, 3);
    EXPECT_TRUE(SiteContainer::getInstance()->records().empty()) << "nothing is stored";
    // The page's window lies inside the dialog, so it is destroyed first.
    page.destroyWindow();
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, BadIntegrationServerRecordsAreBoundedAndRefused) {
    std::u16string longName(300, u'n');
    // Port 70000 is above 65535, the highest there is, and 99 cameras are more than the 16 a site
    // ends up with.
    IMSIPDevice bad = device(u"", 70000, 99);
    // Fills the field to its last character and leaves no terminator, so reading has to stop at
    // the field's end.
    std::fill(std::begin(bad.deviceName), std::end(bad.deviceName), u'n');
    Site site;
    EXPECT_FALSE(imsdevice::siteOf(bad, site)) << "no room for the playback and setup ports";
    EXPECT_EQ(imsdevice::fieldText(bad.deviceName), std::wstring(40, L'n')) << "cut to the field";
    // The highest port that works: playback gets 65534 and setup 65535. One more, 65534, would put
    // setup at 65536, which does not fit, so it is among the refused ones below.
    bad.port = 65533;
    ASSERT_TRUE(imsdevice::siteOf(bad, site));
    EXPECT_EQ(site.getCameraCount(), 16);
    EXPECT_EQ(site.getSetupPort(), 65535);
    for (int32_t port : {0, 65534, -1}) {
        bad.port = port;
        EXPECT_FALSE(imsdevice::siteOf(bad, site)) << port;
    }
    int calls = 0;
    // The device is listed although its port cannot be used. The refusal comes on connecting, as a
    // box and without a request to the main window.
    ConnectSiteIMSPage page([&](std::vector<IMSIPDevice>& devices) {
        ++calls;
        devices = {device(u"Wide", 70000, 99)};
        return 1;
    });
    auto dialog = open(3);
    ASSERT_TRUE(page.createInTab(ConnectSiteIMSPage::kTemplateId, dialog.get(), dialog->getDlgItem(ConnectionDialog::kPageFrame)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list().getItemCount() == 1; }));
    selectRow(page, 0);
    _operator.then(DialogOperator::answerBox());
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 3, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _operator.done(); }));
    EXPECT_EQ(_operator.boxes().back(), languageText("IDS_NO_GAIN_SITEINFO"));
    EXPECT_TRUE(_receiver.requests.empty());
    page.destroyWindow();
    dialog->destroyWindow();
}

namespace {
// A storage listing that holds each scan until the test lets it go.
class SlowStorages {
public:
    // Runs on the page's worker thread. It counts the call before it waits, so the test can see
    // that a scan has begun while it is still held.
    std::vector<LocalStorageEntry> operator()(const std::wstring& path) {
        std::unique_lock<std::mutex> hold(_lock);
        ++_scans;
        paths.push_back(path);
        _changed.notify_all();
        if (_holding) {
            // Waiting gives up the lock, which lets scans() and release() in from the other
            // thread. The condition is tested again on waking, so a stray wake-up does not end the
            // hold.
            _changed.wait(hold, [this] { return !_holding; });
        }
        LocalStorageEntry disk{L"/dev/loop7", 1500000000000ull, DateTime(2026, 1, 2, 3, 4, 5, 0),
                               DateTime(2026, 1, 3, 3, 4, 5, 0)};
        return {disk};
    }
    // Has to be called before the scan starts; a scan that has already passed the test of the flag
    // is not stopped.
    void hold() {
        std::lock_guard<std::mutex> guard(_lock);
        _holding = true;
    }
    void release() {
        std::lock_guard<std::mutex> guard(_lock);
        _holding = false;
        _changed.notify_all();
    }
    int scans() {
        std::lock_guard<std::mutex> guard(_lock);
        return _scans;
    }
    // Written under the lock but read by the test without it, so read it only after the scan has
    // finished.
    std::vector<std::wstring> paths;

private:
    std::mutex _lock;
    std::condition_variable _changed;
    bool _holding = false;
    int _scans = 0;
};
} // namespace

TEST_F(ConnectionDialogTest, TheStorageTabScansOnItsFirstShowAndOnReloadOnly) {
    SlowStorages storages;
    auto dialog = open(1);
    // Passed on through a reference because the class holds a mutex and cannot be copied. It is
    // declared before the page and so outlives it.
    ConnectStoragePage page([&](const std::wstring& path) { return storages(path); });
    ASSERT_TRUE(page.createInTab(ConnectStoragePage::kTemplateId, dialog.get(), dialog->getDlgItem(ConnectionDialog::kPageFrame)));
    EXPECT_EQ(storages.scans(), 0) << "nothing before the tab shows";
    page.showWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scans() == 1; }));
    ASSERT_EQ(page.list().getItemCount(), 1);
    EXPECT_EQ(page.list().getItemText(0, 0), L"/dev/loop7");
    EXPECT_EQ(page.list().getItemText(0, 1), L"1.5TB");
    EXPECT_EQ(storages.paths.front(), L"") << "the disks are listed by an empty path";
    page.showWindow(SW_HIDE);
    page.showWindow(SW_SHOW);
    QApplication::processEvents();
    EXPECT_EQ(page.scans(), 1) << "switching back does not scan again";
    sendMessage(page.handle(), WM_COMMAND, ConnectPage::kReloadButton, 0);
    // Checked without a wait: the reload command returns only once its scan is over, with the
    // dialog enabled again.
    EXPECT_EQ(page.scans(), 2);
    EXPECT_TRUE(dialog->isWindowEnabled());
    savePng(dialog->widget(), "connection-storage-rows");
    selectRow(page, 0);
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 1, 0);
    ASSERT_EQ(_receiver.requests.size(), 1u);
    EXPECT_EQ(_receiver.requests[0].message, 0x514u);
    EXPECT_EQ(_receiver.requests[0].text, L"/dev/loop7");
    EXPECT_EQ(_receiver.requests[0].mode, 1);
    // The opposite order to a site: the request arrives while the dialog is still visible, and the
    // dialog is hidden by the time sendMessage returns.
    EXPECT_TRUE(_receiver.requests[0].dialogVisible) << "the storage page hides the dialog last";
    EXPECT_FALSE(dialog->isWindowVisible());
    page.destroyWindow();
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, TheUserInterfaceAnswersWhileADiskScanRuns) {
    SlowStorages storages;
    // Holds the scan before the reload asks for it, so it cannot finish ahead of the probe.
    storages.hold();
    auto dialog = open(1);
    auto page = std::make_unique<ConnectStoragePage>([&](const std::wstring& path) { return storages(path); });
    ASSERT_TRUE(page->createInTab(ConnectStoragePage::kTemplateId, dialog.get(), dialog->getDlgItem(ConnectionDialog::kPageFrame)));
    bool probed = false, disabledMeanwhile = false;
    QElapsedTimer clock;
    qint64 answeredIn = -1;
    // The probe is posted once the scan has begun; it lets the scan go when it is answered.
    std::function<void()> probe = [&] {
        // Puts itself back in the queue until the scan has begun; measuring earlier would say
        // nothing about the time during a scan.
        if (storages.scans() == 0) {
            QTimer::singleShot(0, probe);
            return;
        }
        // Measures one trip through the event queue while the worker is still held, which is the
        // time the user interface needs to answer.
        clock.start();
        QTimer::singleShot(0, [&] {
            answeredIn = clock.elapsed();
            probed = true;
            disabledMeanwhile = !dialog->isWindowEnabled();
            // Lets the held scan finish; without this the reload command below would never return.
            storages.release();
        });
    };
    // Posted before the command, because sendMessage does not come back until the scan is over.
    // The probe thus relies on events being handled during the command; if they were not, the test
    // would hang rather than fail.
    QTimer::singleShot(0, probe);
    sendMessage(page->handle(), WM_COMMAND, ConnectPage::kReloadButton, 0);
    EXPECT_TRUE(probed);
    EXPECT_GE(answeredIn, 0);
    EXPECT_LT(answeredIn, 500);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(dialog->isWindowEnabled());
    EXPECT_EQ(page->list().getItemCount(), 1);
    // The idle worker is joined with the page.
    page->destroyWindow();
    page.reset();
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, BackupFilesOfTheChosenFolderOpenByTheirJoinedPath) {
    std::vector<std::wstring> patterns;
    auto dialog = open(1, true);
    // Keeps the pattern it was asked for and returns b before a, so the test can tell the given
    // order from a sorted one.
    ConnectBackupPage page([&](const std::wstring& pattern) {
        patterns.push_back(pattern);
        return std::vector<LocalStorageEntry>{
            {L"b.strg", 999999, DateTime(2026, 5, 1, 10, 0, 0, 0), DateTime(2026, 5, 1, 11, 0, 0, 0)},
            {L"a.strg", 999, DateTime(2026, 5, 2, 10, 0, 0, 0), DateTime(2026, 5, 2, 11, 0, 0, 0)}};
    });
    ASSERT_TRUE(page.createInTab(ConnectBackupPage::kTemplateId, dialog.get(), dialog->getDlgItem(ConnectionDialog::kPageFrame)));
    page.showWindow(SW_SHOW);
    const std::string folder = _folder.file("backups");
    fs::create_directories(folder);
    // Queues the answer and then presses Browse. An empty path means the chooser is cancelled. An
    // assertion that fails in here leaves only the lambda, not the test.
    auto choose = [&](const QString& path) {
        _operator.then([path](QWidget* window) {
            auto* chooser = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(chooser, nullptr);
            if (path.isEmpty()) {
                chooser->reject();
            } else {
                // The folder typed into the name field, as the operator does.
                auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(path);
                // QFileDialog makes accept protected while QDialog has it public, so the call goes
                // through the base class and still reaches the file dialog's version.
                static_cast<QDialog*>(chooser)->accept();
            }
        });
        sendMessage(page.handle(), WM_COMMAND, ConnectBackupPage::kBrowseButton, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return _operator.done(); }));
        QApplication::processEvents();
    };
    choose(QString::fromStdString(folder));
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0], platform::sys::utf8ToWide(folder) + L"/*.strg");
    ASSERT_EQ(page.list().getItemCount(), 2);
    EXPECT_EQ(page.list().getItemText(0, 0), L"b.strg") << "in the control's order";
    // The backup form rounds, so 999999 bytes show as 1000.0KB where the storage page would show
    // 999KB.
    EXPECT_EQ(page.list().getItemText(0, 1), L"1000.0KB");
    EXPECT_EQ(page.list().getItemText(1, 1), L"999B");
    savePng(dialog->widget(), "connection-backup-rows");
    // A cancelled chooser must not start another listing, so the number of patterns stays at 1.
    choose(QString());
    EXPECT_EQ(patterns.size(), 1u);
    EXPECT_EQ(page.list().getItemCount(), 2) << "a cancelled chooser keeps the rows";
    selectRow(page, 1);
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 1, 0);
    ASSERT_EQ(_receiver.requests.size(), 1u);
    EXPECT_EQ(_receiver.requests[0].message, 0x513u);
    // The row shows only the file name; the request joins it to the chosen folder with a slash.
    EXPECT_EQ(_receiver.requests[0].text, platform::sys::utf8ToWide(folder) + L"/a.strg");
    EXPECT_FALSE(_receiver.requests[0].dialogVisible);
    page.destroyWindow();
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, WithoutDiscoveryTheFoundListIsDisabled) {
    auto dialog = open(0);
    // In mode 0 index 2 is the automatic detection tab, after the sites and the favorites.
    showTab(*dialog, 2);
    ConnectPage& page = *dialog->page(ConnectionDialog::kAutoSitePage);
    EXPECT_FALSE(page.list().isWindowEnabled());
    EXPECT_EQ(page.list().getItemCount(), 0);
    EXPECT_FALSE(enabled(*dialog, IDOK));
    dialog->destroyWindow();
}

TEST_F(ConnectionDialogTest, BrowsingEveryTabAndClosingWritesNothing) {
    storeSite("Alpha");
    storeFavorite("Day");
    // Read after the two records are stored, so their own writes are part of the picture that the
    // final comparison must match byte for byte.
    const std::string before = readFileText(database());
    for (int32_t mode : {0, 1, 2}) {
        auto dialog = open(mode);
        for (int tab = 0; tab < dialog->tab().getItemCount(); ++tab) {
            showTab(*dialog, tab);
        }
        // Closes by the Cancel command, as the operator would, so anything written on closing
        // would show up in the file as well.
        sendMessage(dialog->handle(), WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(_receiver.requests.empty());
        dialog->destroyWindow();
    }
    EXPECT_EQ(readFileText(database()), before);
}

TEST_F(ConnectionDialogTest, EveryTabIsPicturedInEnglishAndKorean) {
    storeSite("Lobby", "192.168.0.10");
    storeSite("Warehouse", "192.168.0.11");
    storeFavorite("Entrances");
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        // Set before the dialogs are built, so their captions come out in this language. 1033 and
        // 1042 are the Windows identifiers for English (United States) and Korean.
        LanguageIdentifier::getInstance()->setLanguage(language);
        for (int32_t mode : {0, 1, 3}) {
            auto dialog = open(mode);
            for (int tab = 0; tab < dialog->tab().getItemCount(); ++tab) {
                showTab(*dialog, tab);
                // Mode 3 lists the integration server's devices and not the stored sites, so there
                // is no row of this test's to select.
                if (tab == 0 && mode != 3) {
                    selectRow(*dialog->page(0), 0);
                }
                // Mode, tab and language go into the name, as in "connection-mode0-tab1-Korean",
                // so no picture overwrites another.
                savePng(dialog->widget(), "connection-mode" + std::to_string(mode) + "-tab" + std::to_string(tab) + "-" + suffix);
            }
            dialog->destroyWindow();
        }
    }
    // Goes back to the language the fixture sets at its start.
    LanguageIdentifier::getInstance()->setLanguage(1033);
}

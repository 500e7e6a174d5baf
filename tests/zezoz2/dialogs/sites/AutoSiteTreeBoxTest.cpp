// The found-recorder tree over the discovery of a scripted discovery library: items as services come and
// go, the resolve on selection and its camera items, the connect request, state updates and new sites.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "basekit/Buffer.h"
#include "lnf/LanguageIdentifier.h"
#include "lnf/Lnf.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "fixtures/DialogOperator.h"
#include "platform/ui/ControlNotify.h"
#include "support/FileText.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "support/TempDir.h"
#include "support/dnssd/FakeDnsSd.h"
#include "support/ui/MessageLog.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {
// The message the browser uses to tell the host window that its socket has something to read.
constexpr uint32_t kBrowseMessage = 0x800;

// The main window's part: the mode, the browse notices and the 0x50B requests it got.
class Host : public CWnd, public SiteTreeBox::Host {
public:
    // The window is created at once because the fixture hands its handle to the browser and uses
    // it as the tree's parent.
    explicit Host(ZeroconfServiceBrowser& browser) : _browser(browser) {
        create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0);
    }
    int32_t treeMode() const override { return mode; }
    void editSite() override {}
    void removeSite() override {}
    void editGroup(int32_t) override {}
    void removeGroup(int32_t) override {}
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == kBrowseMessage) {
            // Takes in the waiting replies on the window's own thread. Without this the list of
            // found services would not change and announce would wait in vain.
            _browser.onSocketNotice();
            return 0;
        }
        if (message == AutoSiteTreeBox::WM_CONNECT_AUTO_SITE) {
            const auto* item = reinterpret_cast<ConnectionAutoSiteItem*>(wParam);
            connects.push_back(std::string(item->site().getName()) + " " + item->site().getAddress() + ":" +
                               std::to_string(item->site().getLivePort()) + " " + std::to_string(lParam));
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    // Handed to the tree through treeMode; tests change it between commands to see what the tree
    // sends or greys.
    int32_t mode = 0;
    std::vector<std::string> connects;

private:
    ZeroconfServiceBrowser& _browser;
};

// Sets what the scripted library replies when the name is resolved; nothing reaches the tree until
// then. The pairs are packed as a DNS TXT record, each behind one length byte: "v=3" and "a=1"
// become 3, v, =, 3, 3, a, =, 1, which is 8 bytes. An item must therefore not exceed 255 bytes.
void answer(const char* name, uint16_t port, const std::vector<std::string>& txt) {
    std::vector<uint8_t> record;
    for (const auto& item : txt) {
        record.push_back(static_cast<uint8_t>(item.size()));
        record.insert(record.end(), item.begin(), item.end());
    }
    fakeDnsSdSetAnswer(name, "127.0.0.1", port, record.data(), static_cast<uint16_t>(record.size()), 0);
}
} // namespace

class AutoSiteTreeFixture : public ::testing::Test {
protected:
    // The members exist before this body runs, so the browser can be given the host's handle.
    // Language, theme and rights live in singletons and must be set before the tree is built,
    // since tree() takes its colours and images from the theme.
    AutoSiteTreeFixture() {
        fakeDnsSdReset();
        const fs::path built(DVR_BIN_DIR);
        fs::copy(built / "lnf", _folder.file("lnf"), fs::copy_options::recursive);
        ProgramState::setProgramFolder(_folder.path());
        LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
        LanguageIdentifier::getInstance()->setLanguage(1033);
        OemFactory factory;
        OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(_folder.file("lnf/zezoz2")));
        // Sets every right, so that greying seen in a test comes from what that test changes.
        Authorizer::getInstance()->user().setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(_browser.start());
        EXPECT_TRUE(_browser.selectSocket(_host.handle(), kBrowseMessage));
    }
    ~AutoSiteTreeFixture() override {
        // The tree goes first, while the browser it listens to and the theme its images come from
        // are still there. The singletons are then put back, because they outlive the fixture and
        // the next test would see their state.
        _tree.reset();
        _browser.stop();
        OemIdentifier::getInstance()->release();
        LanguageIdentifier::getInstance()->clear();
        Authorizer::getInstance()->user() = User();
    }

    // Builds the tree on first use, so a test can announce recorders before it exists as well as
    // after. Call it for every access instead of using _tree, which may still be empty.
    AutoSiteTreeBox& tree() {
        if (!_tree) {
            _tree = std::make_unique<AutoSiteTreeBox>(_host);
            const Lnf& theme = *OemIdentifier::getInstance()->getLnf();
            LnfAttributes attributes;
            for (int32_t key = 0; key < 6; ++key) {
                // Keys 0 to 5 take the theme's colours 234 to 239.
                attributes.colors[key] = theme.getColor(234 + key);
            }
            _tree->create(0, 0, 280, 380, &_host, AutoSiteTreeBox::kControlId, attributes, nullptr, nullptr);
            _tree->setImageList(theme.getImageList(3));
            // Comes last, since the recorders already found are entered here and need the finished
            // window and its images.
            _tree->listen(_browser);
        }
        return *_tree;
    }

    // Announces on the interface and waits until the discovery has it.
    void announce(const char* name, uint32_t interfaceIndex = 1, uint32_t flags = kDNSServiceFlagsAdd) {
        // Waiting for a different count serves additions and removals alike, but each call must
        // really change the count; otherwise the wait ends in a failure. Flags without the add bit
        // stand for a removal.
        size_t before = _browser.foundServices().size();
        fakeDnsSdBrowseReply(flags, interfaceIndex, name, 0);
        ASSERT_TRUE(pumpUntil([&] { return _browser.foundServices().size() != before; }));
    }

    // One line per item: text, image and, for recorders, the interface; children indented.
    std::vector<std::string> outline() {
        std::vector<std::string> lines;
        for (HTREEITEM item = tree().getRootItem(); item; item = tree().getNextSiblingItem(item)) {
            // "Front DVR 4/2" reads as the text, image 4 and interface 2; the interface tells
            // apart two recorders of the same name.
            lines.push_back(line(item) + "/" + std::to_string(tree().serviceOf(item)->interfaceIndex()));
            for (HTREEITEM child = tree().getChildItem(item); child; child = tree().getNextSiblingItem(child)) {
                lines.push_back("  " + line(child));
            }
        }
        return lines;
    }
    std::string line(HTREEITEM item) {
        int image = -1, selected = -1;
        tree().getItemImage(item, image, selected);
        return platform::sys::wideToUtf8(tree().getItemText(item)) + " " + std::to_string(image);
    }
    HTREEITEM itemNamed(const std::wstring& name) {
        // Looks at the top level only and returns the first match, so with one name on two
        // interfaces it gives the upper item, and 0 when there is none.
        for (HTREEITEM item = tree().getRootItem(); item; item = tree().getNextSiblingItem(item)) {
            if (tree().getItemText(item) == name) {
                return item;
            }
        }
        return 0;
    }
    void savePicture(const std::string& name) {
        fs::create_directories(DVR_TEST_PNG_DIR);
        tree().widget()->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
    }

    TempDir _folder;
    // Freed at process end, as singletons are.
    Zeroconf& _zeroconf = *new Zeroconf(FAKE_DNSSD_PATH);
    // The order of these members counts: the browser needs the library, and the host keeps a
    // reference to the browser. Destruction runs the other way round.
    ZeroconfServiceBrowser _browser{_zeroconf};
    Host _host{_browser};
    std::unique_ptr<AutoSiteTreeBox> _tree;
};

using Lines = std::vector<std::string>;

TEST_F(AutoSiteTreeFixture, ItemsAreSortedInAndARemovalTakesOnlyTheMatchingInterface) {
    // Announced before the tree exists, so its item must come from what the browser already holds.
    announce("Gate DVR");
    tree();
    announce("back dvr");
    announce("Front DVR", 1);
    announce("Front DVR", 2);
    // The order ignores case: by character code "back dvr" would come last, as small letters
    // follow capitals.
    EXPECT_EQ(outline(), (Lines{"back dvr 4/1", "Front DVR 4/1", "Front DVR 4/2", "Gate DVR 4/1"}));
    announce("Front DVR", 2, 0);
    EXPECT_EQ(outline(), (Lines{"back dvr 4/1", "Front DVR 4/1", "Gate DVR 4/1"}));
    announce("Gate DVR", 1, 0);
    // A recorder that comes back gets one item at its sorted place, with nothing left over from
    // before.
    announce("Gate DVR", 1);
    EXPECT_EQ(outline(), (Lines{"back dvr 4/1", "Front DVR 4/1", "Gate DVR 4/1"}));
}

TEST_F(AutoSiteTreeFixture, SelectingARecorderResolvesItAndBuildsItsCamerasFromV) {
    announce("Front DVR");
    announce("Plain DVR");
    // The answers are set after the announcement and before the selection, because selecting is
    // what triggers the resolve.
    answer("Front DVR", 9000, {"v=3", "a=1"});
    answer("Plain DVR", 9100, {});
    savePicture("FoundTreeBeforeResolve");
    tree().selectItem(itemNamed(L"Front DVR"));
    EXPECT_EQ(outline(), (Lines{"Front DVR 4/1", "  CAM1 8", "  CAM2 8", "  CAM3 8", "Plain DVR 4/1"}));
    tree().expand(itemNamed(L"Front DVR"), TVE_EXPAND);
    savePicture("FoundTreeAfterResolve");
    // A camera item resolves nothing; the recorder again rebuilds from the current pairs.
    const int32_t calls = fakeDnsSdResolveCalls();
    // This also moves the selection away, so that selecting the recorder again below is a change.
    tree().selectItem(tree().getChildItem(itemNamed(L"Front DVR")));
    EXPECT_EQ(fakeDnsSdResolveCalls(), calls);
    answer("Front DVR", 9000, {"v=40"});
    tree().selectItem(itemNamed(L"Front DVR"));
    // The recorder announces 40 cameras but gets 16 items; with itself and the other recorder that
    // makes 18 lines.
    EXPECT_EQ(outline().size(), 1u + 16u + 1u);
    // Without "v" no camera items, so no menu.
    tree().selectItem(itemNamed(L"Plain DVR"));
    EXPECT_FALSE(tree().itemHasChildren(itemNamed(L"Plain DVR")));
    // A record without "v" still counts as resolved: address and port are enough to make it
    // usable.
    EXPECT_TRUE(tree().serviceOf(itemNamed(L"Plain DVR"))->isUsable());
}

TEST_F(AutoSiteTreeFixture, ConnectSendsACopyWithTheModeAndStateUpdatesChangeTheImages) {
    announce("Front DVR");
    answer("Front DVR", 9000, {"v=2"});
    const HTREEITEM item = itemNamed(L"Front DVR");
    // Resolves the recorder first, so that the requests below carry its address and port.
    tree().selectItem(item);
    tree().runMenuCommand(item, AutoSiteTreeBox::kConnectCommand);
    _host.mode = 1;
    tree().runMenuCommand(item, AutoSiteTreeBox::kConnectCommand);
    _host.mode = 4;
    tree().runMenuCommand(item, AutoSiteTreeBox::kConnectCommand);
    // Three commands but two requests: modes 0 and 1 are sent on with their number, mode 4 sends
    // nothing.
    EXPECT_EQ(_host.connects, (std::vector<std::string>{"Front DVR 127.0.0.1:9000 0", "Front DVR 127.0.0.1:9000 1"}));
    EXPECT_FALSE(tree().isConnectGreyed(item));

    // A copy, so the changes below show in the tree only after updateSite.
    Site site = tree().serviceOf(item)->site();
    ASSERT_NE(tree().findSite(site.getId()), nullptr);
    // Bit 1 stands for the second camera, the same zero-based index as the title's. Its image goes
    // from 8 to 9 and the recorder's from 4 to 6.
    site.setConnectedCameras(BitMask32(0x2));
    site.setCameraTitle(1, "Door");
    tree().updateSite(site);
    EXPECT_EQ(outline(), (Lines{"Front DVR 6/1", "  CAM1 8", "  Door 9"}));
    EXPECT_TRUE(tree().isConnectGreyed(item));
    site.setConnectedCameras(BitMask32(0));
    tree().updateSite(site);
    // Clearing the mask brings the images back, while the new title stays.
    EXPECT_EQ(outline(), (Lines{"Front DVR 4/1", "  CAM1 8", "  Door 8"}));
    EXPECT_EQ(tree().findSite(UniqueID()), nullptr);
    // Without the live right Connect is greyed in live mode.
    _host.mode = 0;
    // Leaves one right that is not the live right, and the recorder is no longer connected, so the
    // greying can only come from the missing right.
    Authorizer::getInstance()->user().setAuthority(0x10000);
    EXPECT_TRUE(tree().isConnectGreyed(item));
}

TEST_F(AutoSiteTreeFixture, TheDragCarriesTheRecorderOrOneCamera) {
    announce("Front DVR");
    answer("Front DVR", 9000, {"v=4"});
    const HTREEITEM item = itemNamed(L"Front DVR");
    tree().selectItem(item);
    std::vector<uint8_t> whole = tree().dragBlock(item);
    // The sibling after the first child is the second camera, which the block must carry as index
    // 1.
    std::vector<uint8_t> camera = tree().dragBlock(tree().getNextSiblingItem(tree().getChildItem(item)));
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(camera.empty());
    Buffer wholeBuffer(whole.data(), static_cast<int32_t>(whole.size()), 2);
    ConnectionItem read;
    ASSERT_TRUE(ConnectionItem::readFrom(wholeBuffer, read));
    // The cast tells which kind of item the block held: the whole recorder here, a single camera
    // further down.
    auto* site = dynamic_cast<ConnectionAutoSiteItem*>(read.getItem());
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->site().getLivePort(), 9000);
    Buffer cameraBuffer(camera.data(), static_cast<int32_t>(camera.size()), 2);
    // Reads into the same object again, so everything checked on the recorder has to come before
    // this.
    ASSERT_TRUE(ConnectionItem::readFrom(cameraBuffer, read));
    auto* one = dynamic_cast<ConnectionAutoSiteCameraItem*>(read.getItem());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getCamera(), 1);
}

TEST(AutoSiteTreeMakeSite, ANewSiteTakesTheAddressPortsAndOnlyAnAutomaticAccount) {
    Site found;
    found.setName("Front DVR");
    found.setAddress("127.0.0.1");
    found.setLivePort(9000);
    // A port the new site must not take over: its ports are counted up from the live port, 9000
    // giving 9001 for playback and 9002 for setup.
    found.setPlaybackPort(1);
    found.setCredentials("admin", false, "secret");
    std::unique_ptr<Site> site = AutoSiteTreeBox::makeSiteFromFound(found);
    EXPECT_STREQ(site->getName(), "Front DVR");
    // The new site gets an id of its own, so it is not mistaken for the found record.
    EXPECT_NE(site->getId(), found.getId());
    EXPECT_EQ(site->getAddress(), "127.0.0.1");
    EXPECT_EQ(site->getPlaybackPort(), 9001);
    EXPECT_EQ(site->getSetupPort(), 9002);
    EXPECT_EQ(site->getUser(), "");
    found.setCredentials("admin", true, "secret");
    // Names under "invalid" are reserved and never resolve, so no address can be found and the
    // field stays empty.
    found.setAddress("name.invalid");
    site = AutoSiteTreeBox::makeSiteFromFound(found);
    EXPECT_EQ(site->getAddress(), "");
    EXPECT_EQ(site->getUser(), "admin");
    EXPECT_TRUE(site->getAutoLogin());
    EXPECT_EQ(site->getPassword(), "secret");
}

// The connection dialog's found-recorder tab over the same discovery: rows follow the browser, a selected
// row resolves, and only a usable record is sent.
TEST_F(AutoSiteTreeFixture, TheDialogsFoundTabSendsOnlyResolvedRecorders) {
    announce("Front DVR", 1);
    announce("Front DVR", 2);
    // Interface 0 marks the recorder that the dialog will not resolve; the two others share a name
    // and differ only in their interface.
    announce("Gate DVR", 0);
    ConnectionDialog dialog(0, &_browser, &_host);
    ASSERT_TRUE(dialog.create(ConnectionDialog::kTemplateId, &_host));
    dialog.tab().setCurSel(2);
    dialog.showPage(ConnectionDialog::kAutoSitePage);
    ConnectPage& page = *dialog.page(ConnectionDialog::kAutoSitePage);
    ASSERT_EQ(page.list().getItemCount(), 3);
    EXPECT_EQ(page.list().getItemText(2, 0), L"Gate DVR");
    announce("Front DVR", 2, 0);
    ASSERT_EQ(page.list().getItemCount(), 2) << "only the row of the interface that lost it goes";
    EXPECT_EQ(page.list().getItemText(0, 0), L"Front DVR");
    // Announced on no interface: never resolved, and Connect warns instead of sending it.
    DialogOperator boxes;
    // Queued before the connect message, so that the warning finds someone to answer it.
    boxes.then(DialogOperator::answerBox());
    // With one row gone, row 1 is now "Gate DVR".
    page.list().setItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes.done(); }));
    EXPECT_EQ(boxes.boxes().back(), languageText("IDS_NO_GAIN_SITEINFO"));
    EXPECT_TRUE(_host.connects.empty());
    answer("Front DVR", 9000, {"v=2"});
    // Takes row 1 out of the selection first; left selected, the unresolved recorder would take
    // part in the next connect as well.
    page.list().setItemState(1, 0, LVIS_SELECTED);
    page.list().setItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // The mode travels in wParam and comes out as the last number of the host's note.
    sendMessage(page.handle(), ConnectPage::WM_CONNECT_SELECTED, 2, 0);
    EXPECT_EQ(_host.connects, (std::vector<std::string>{"Front DVR 127.0.0.1:9000 2"}));
    // Closed by hand while the host window and the browser it was given are still there.
    dialog.destroyWindow();
}

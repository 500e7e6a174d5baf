#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ruzovure.h"
#include "appdata/ConnectionItem.h"
#include "basekit/DateTime.h"
#include "appdata/ISetupListener.h"
#include "platform/ui/Dialog.h"
#include "zezoz2/AppliedSettings.h"
#include "zezoz2/panels/AudioVolumeController.h"
#include "zezoz2/CommandLineInfo.h"
#include "zezoz2/dialogs/logs/DebugKeySequence.h"
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"
#include "uikit/TextBox.h"
#include "zezoz2/HostedZirovezo.h"
#include "zezoz2/PendingPlayback.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

class AutoSiteTreeBox;
class CalendarSearchPanel;
class EventSearchPanel;
class TextInSearchPanel;
class DvrPanel;
class EventPopuper;
class SecondaryMonitorPrograms;
class Favorite;
class GpsPanel;
class ImageButton;
class PaintableWnd;
class PopupMenu;
class ProgressDialog;
class ProviderTable;
class ImageRadioButton;
class PtzPanel;
class QObject;
class ReplicaDialog;
class SaveBackupDialog;
class SearchPanel;
class Site;
class TextInPanel;
class UniqueID;

// The main window: a modal dialog that hosts the viewer control and owns the application data while the
// program runs. Its start-up opens the configuration, the edition, the data folder and its databases, the
// integration-server client and the control; then the operator logs in (message 0x501).
class Zezoz2Dlg : public platform::ui::CDialog, public ISetupListener, public SiteTreeBox::Host,
                  public FavoriteTreeBox::Host, public IAudioVolumeListener {
public:
    static constexpr uint32_t kTemplateId = 200;
    static constexpr const wchar_t* kClassName = L"DizuviZezoz2";
    // The window title's role after the product name.
    static constexpr const char* kTitleRole = "IDS_MONITORING";
    static constexpr uint32_t WM_LOGIN = 0x501;
    static constexpr uint32_t WM_LOGOUT = 0x502;
    static constexpr uint32_t WM_BACKUP_FILE_START = 0x503;
    static constexpr uint32_t WM_DEBUG_DIALOG = 0x504;
    static constexpr uint32_t WM_ADD_SITE = 0x52B;
    static constexpr uint32_t WM_IMS_LOGIN = 0x52C;
    // Ours: a message of the integration-server client, handed over from the client's thread
    // (wParam the message type, lParam its value).
    static constexpr uint32_t WM_IMS_NOTICE = 0x530;
    static constexpr uint32_t WM_CONNECT_SITE = 0x509;
    static constexpr uint32_t WM_CONNECT_FAVORITE = 0x50A;
    static constexpr uint32_t WM_CONNECT_AUTO_SITE = 0x50B;
    static constexpr uint32_t WM_CONNECT_CALLBACK = 0x50C;
    static constexpr uint32_t WM_DROP_SITE_CAMERA = 0x50D;
    static constexpr uint32_t WM_DROP_AUTO_SITE_CAMERA = 0x50F;
    static constexpr uint32_t WM_SEQUENCE_SITE = 0x511;
    static constexpr uint32_t WM_SEQUENCE_FAVORITE = 0x512;
    static constexpr uint32_t WM_SEQUENCE_NEXT = 0x515;
    static constexpr uint32_t WM_HIDE_SEARCH_PANELS = 0x506;
    static constexpr uint32_t kCloseCommand = 4096;
    static constexpr uint32_t kBandwidthTimer = 257;
    static constexpr uint32_t kSequenceTimer = 256;
    // Connection states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kConnected = 2;
    static constexpr int32_t kConnecting = 3;
    // What disconnectAndWait ends.
    static constexpr int32_t kDisconnectLive = 1;
    static constexpr int32_t kDisconnectPlayback = 2;
    static constexpr int32_t kDisconnectSetup = 4;
    static constexpr int32_t kMinimumWidth = 1024;
    static constexpr int32_t kMinimumHeight = 620;
    static constexpr int32_t kLiveMode = 0;
    static constexpr int32_t kPlaybackMode = 1;
    static constexpr uint32_t kLiveRight = 0x100;
    static constexpr uint32_t kPlaybackRight = 0x10000;
    static constexpr uint32_t kLocalPlaybackRight = 0x100000;
    static constexpr uint32_t kBackupPlaybackRight = 0x200000;
    static constexpr uint32_t kSetupRight = 0x1;
    static constexpr uint32_t kPtzRight = 0x200;
    static constexpr uint32_t kVoiceRight = 0x800;
    static constexpr uint32_t kBackupRight = 0x20000;

    explicit Zezoz2Dlg(zezoz2::CommandLineInfo& commandLineInfo, platform::ui::CWnd* parent = nullptr);
    ~Zezoz2Dlg() override;

    // Runs the window modally; false when its start-up failed.
    bool run();
    bool startFailed() const { return _startFailed; }

    zezoz2::Zirovezo& control() { return _control; }
    int32_t getMode() const { return _mode; }
    bool isInitialized() const { return _initialized; }
    bool isImsLoggedIn() const { return _imsLoggedIn; }
    bool hasImsClient() const { return _ims != nullptr; }
    const std::vector<std::wstring>& imsAddresses() const { return _imsAddresses; }
    const std::string& dataFolder() const { return _dataFolder; }
    int32_t connectionState() const { return _connectionState; }
    int32_t screenLayout() const { return _layout; }
    bool isLeftPanelShown() const { return _leftPanel; }
    bool isRightPanelShown() const { return _rightPanel; }
    int32_t rightPage() const { return _rightPage; }
    int32_t treeTab() const { return _treeTab; }
    // The last bandwidth reading; none from a connection until its first full period.
    std::optional<double> bandwidth() const { return _bandwidth; }
    // The toolbar button of a command; null when it was not made.
    ImageButton* button(uint32_t command) const;
    // The setup menu (command 4103).
    PopupMenu& setupPopupMenu() const { return *_setupMenu; }
    bool isButtonChecked(uint32_t command) const;

    void changeMode(int32_t mode);
    void startAfterLogin();
    void connectFromCommandLine();
    void setConnectionState(int32_t state);
    // Ends the connections (kDisconnect* bits) and waits, serving the window's messages, until the state is
    // idle or the time-out (ms; 0 waits without limit) has passed. True when the state reached idle.
    bool disconnectAndWait(int32_t what, uint32_t timeout);
    static std::wstring disconnectReasonText(int32_t code);
    void enableVoiceButton(bool enable);
    void enableSequenceButton(bool enable);
    void enableBackupButton(bool enable);
    void fillBackupMenu();
    void setScreenLayout(int32_t layout);
    void showLeftPanel(bool show);
    void showRightPanel(bool show);
    void showRightPage(int32_t page);
    void showTreeTab(int32_t tab);
    // Minimise, maximise or restore (SW_*).
    void setShowState(int32_t state);
    // Places the toolbar, the panels and the viewer for the client size.
    void relayout();

    bool findSite(const UniqueID& id, Site& site) const;
    bool findFavorite(const UniqueID& id, Favorite& favorite) const;
    void connectSiteLive(Site site, int32_t origin);

    // The integration-server client's message handler, on the client's thread: hands the message to the
    // window (the user argument) for its own thread.
    static void onImsMessage(IMS_HANDLE handle, const IMSMessage* message, void* user);

    // The settings applied to the control, the trees, the panels and the menus, and the setup command
    // (Zezoz2DlgSettings.cpp).
    void onSetupChanged(int32_t groups) override;
    void openSetup();
    const AppliedSettings& appliedSettings() const { return _applied; }
    // The control's on-screen alignment of a stored date and time position.
    static int32_t dateTimeAlignment(int32_t position);

    // The site tree, its search box and the site and group commands (Zezoz2DlgSites.cpp).
    static constexpr uint32_t WM_SITE_SEARCH = 0x52E;
    static constexpr uint32_t WM_OPEN_BACKUP_FILE = 0x513;
    static constexpr uint32_t kSearchBoxId = 2307;
    static constexpr int32_t kMaxSites = 3000;
    SiteTreeBox* siteTree() const { return _siteTree.get(); }
    TextBox* siteSearchBox() const { return _siteSearch.get(); }
    int32_t treeMode() const override { return _mode; }
    void updateEditButtons();
    void addSite();
    void editSite() override;
    void removeSite() override;
    void editGroup(int32_t kind) override;
    void removeGroup(int32_t kind) override;
    // The password in the form a recorder expects: a typed password of at most 16 characters becomes its
    // salted digest; a stored digest stays as it is.
    static void hashSitePassword(std::wstring& password);
    // One object per local storage that the path names, appended to the list.
    void listLocalStorages(const std::wstring& path, std::vector<platform::com::ComPtr<IDispatch>>& list);
    // The integration server's devices, appended; their number, 0 or less for none, -1 without a server or
    // while logged out (which asks for the login).
    int32_t listIntegrationServerDevices(std::vector<IMSIPDevice>& devices);
    ImageRadioButton* layoutButton(int32_t index) const;
    int32_t layoutIndex(int32_t index) const;
    void openBackupFile(const std::wstring& path);
    // Whether the path names a backup file: "strg" or "strgx", in any case, after the last "." of its name.
    static bool isBackupFilePath(const std::wstring& path);
    platform::ui::LRESULT OnSiteSearchText();
    // The right panel's pages and the volume pop-up.
    static constexpr uint32_t WM_PTZ_COMMAND = 0x516;
    static constexpr uint32_t WM_ALARM_OUTPUT = 0x517;
    static constexpr uint32_t WM_RESET_ALARMS = 0x518;
    static constexpr uint32_t WM_PRESET_LABELS = 0x519;
    static constexpr uint32_t WM_REFRESH_STATUS = 0x51A;
    static constexpr uint32_t WM_EVENT_POPUP = 0x520;
    static constexpr uint32_t WM_POPUP_CAMERA = 0x521;
    static constexpr uint32_t kAlarmRight = 0x400;
    PtzPanel* ptzPanel() const { return _ptzPanel.get(); }
    DvrPanel* dvrPanel() const { return _dvrPanel.get(); }
    TextInPanel* textInPanel() const { return _textInPanel.get(); }

    // The GPS page (Zezoz2DlgGps.cpp): the sentences of live viewing and playback go to it.
    GpsPanel* gpsPanel() const { return _gpsPanel.get(); }
    void createGpsPanel(int32_t x, int32_t y, int32_t width, int32_t height);
    void onGpsSentence(const std::wstring& sentence);

    // The playback search by day and time (control 2304), hidden until playback shows it.
    CalendarSearchPanel* calendarPanel() const { return _calendarPanel.get(); }
    AudioVolumeController* volumePopup() const { return _volumePopup.get(); }
    int32_t volume() const { return _volume; }
    bool isMuted() const { return _muted; }
    // The panels for the camera in focus.
    void refreshPtzPanel(bool enable);
    void refreshStatusPanel(bool enable);
    void refreshTextInPanel(bool enable);
    void volumeChanged(int16_t volume, bool muted) override;

    // Discovery and the found-recorder tree (Zezoz2DlgDiscovery.cpp).
    static constexpr uint32_t WM_DISCOVERY_SOCKET = 0x800;
    static constexpr int32_t kFoundTab = 2;
    ZeroconfServiceBrowser& discovery() { return _discovery; }
    AutoSiteTreeBox* autoSiteTree() const { return _autoSiteTree.get(); }
    void addFoundSite(const Site& found);

    // The favorite tree and the favorite commands (Zezoz2DlgFavorites.cpp).
    static constexpr int32_t kMaxFavorites = 1000;
    FavoriteTreeBox* favoriteTree() const { return _favoriteTree.get(); }
    // The favorite on screen, marked in the tree while connected; null when none.
    const Favorite* connectedFavorite() const { return _connectedFavorite.get(); }
    void addFavorite();
    void editFavorite() override;
    void removeFavorite() override;
    void connectFavoriteLive(const Favorite& favorite);
    // The live sequence (Zezoz2DlgSequence.cpp).
    bool isSequenceRunning() const;
    void startSequence();
    void stopSequence();
    // The dwell of a sequence entry, in seconds.
    int32_t sequenceSeconds() const { return _sequenceSeconds; }
    // Playback: its connect flows (Zezoz2DlgPlaybackConnect.cpp), the search modes, playback buttons and
    // calendar notifications (Zezoz2DlgSearchMode.cpp) and the control's playback events
    // (Zezoz2DlgPlaybackEvents.cpp).
    static constexpr uint32_t WM_OPEN_STORAGE_DISK = 0x514;
    static constexpr uint32_t kJumpTimer = 259;
    static constexpr int32_t kLocalStorageSource = 0;
    static constexpr int32_t kRemoteSource = 1;
    // The local playback of a backup file or a recorder disk, from its earliest recording.
    void connectStoragePlayback(const std::wstring& path);
    const PendingPlayback& pendingPlayback() const { return _pendingPlayback; }
    int32_t playbackSource() const { return _playbackSource; }
    int32_t playbackCameraCount() const { return _playbackCameraCount; }
    // The go-to dialog's last moment; invalid before its first OK.
    const DateTime& gotoMoment() const { return _gotoMoment; }
    // The address the edition connects a site by: a directory look-up or a MAC's directory name; false
    // (told on the viewer) when there is none. A favorite's tile shows a failed look-up more briefly.
    bool resolveSiteAddress(Site& site, bool favoriteTile = false);
    void enablePlaybackControls(bool enable);
    void enableSearchTabs(bool enable);
    void selectSearchMode(int32_t mode);
    void refreshSearchMode(bool force);
    void showSearchPanel();
    void showPlaybackSpeed(int32_t speed, bool forward);
    void play(const DateTime& to, const DateTime& from, int32_t type, int32_t direction, int32_t argument);
    // A playback event of the control by dispatch id; false for an event that is not one handled here.
    bool onPlaybackEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);
    // The connection dialog (Zezoz2DlgConnectionDialog.cpp): the connect command's form by the mode and the
    // integration server, and the setup menu's remote setup.
    void connectCommand();
    void remoteSetup();
    void runConnectionDialog(int32_t form, bool onBackupPage);
    // The event (2305) and text-in (2306) searches and the recorder's storages (Zezoz2DlgSearchResults.cpp).
    EventSearchPanel* eventPanel() const { return _eventPanel.get(); }
    TextInSearchPanel* textInSearchPanel() const { return _textInSearchPanel.get(); }
    PopupMenu* storageMenu() const { return _storageMenu.get(); }
    size_t currentStorage() const { return _currentStorage; }
    // A storage of the menu chosen (command 4146): the transport and the tabs wait for the change.
    void chooseStorage(size_t index);

    // Remote setup: the control's setup events (Zezoz2DlgSetup.cpp) and the digital-signage import
    // (Zezoz2DlgSignage.cpp).
    static constexpr uint32_t WM_SIGNAGE_CHECK = 0x522;
    static constexpr uint32_t WM_SIGNAGE_START = 0x523;
    static constexpr uint32_t WM_SIGNAGE_STARTED = 0x524;
    static constexpr uint32_t WM_SIGNAGE_OVER_LIMIT = 0x525;
    static constexpr uint32_t WM_SIGNAGE_PROGRESS = 0x526;
    static constexpr uint32_t WM_SIGNAGE_FINISHED = 0x527;
    static constexpr uint32_t WM_SIGNAGE_FAILED = 0x528;
    static constexpr uint32_t WM_SIGNAGE_CANCELLED = 0x529;
    static constexpr uint32_t WM_SIGNAGE_CANCEL = 0x52A;
    static constexpr uint32_t WM_OPEN_WEB_SETUP = 0x52D;
    // Ours: the signage worker has a file checked on this thread, where the control lives (lParam the path as
    // a const std::wstring*); the answer is the control's result.
    static constexpr uint32_t WM_SIGNAGE_VALIDATE = 0x531;
    static constexpr uint32_t kRemoteSetupRight = 0x1000000;
    static constexpr uint32_t kRemoteUpgradeRight = 0x2000000;
    class DigitalSignageValidator;
    // The web setup page the control announced last.
    const std::wstring& webSetupAddress() const { return _webSetupAddress; }
    // A setup event of the control by dispatch id; false for an event that is not one handled here.
    bool onSetupEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);
    void startDigitalSignageImport(int16_t handle, int32_t type, uint64_t maxSize);
    void refuseSetupImport(int16_t handle, int32_t type);
    platform::ui::LRESULT onSignageMessage(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);

    // The web setup page (Zezoz2DlgWebSetup.cpp).
    void onOpenWebSetup();
    // The event pop-up (Zezoz2DlgEventPopup.cpp): 0x507 shows a camera in a layout, keeping the layout
    // before as the previous one.
    static constexpr uint32_t WM_SHOW_CAMERA = 0x507;
    static constexpr uint32_t kEventPopupTimer = 258;
    EventPopuper* eventPopuper() const { return _eventPopuper.get(); }
    // The programs started for the second monitor after a login (Zezoz2DlgSecondaryMonitor.cpp); null
    // before the first.
    SecondaryMonitorPrograms* secondaryPrograms() const { return _secondaryPrograms.get(); }
    // Backups of playback and their progress (Zezoz2DlgBackup.cpp).
    static constexpr uint32_t WM_BACKUP_STARTED = 0x51C;
    static constexpr uint32_t WM_BACKUP_PROGRESS = 0x51D;
    static constexpr uint32_t WM_BACKUP_COMPLETED = 0x51E;
    static constexpr uint32_t WM_BACKUP_CANCEL = 0x51F;
    static constexpr uint32_t WM_RESERVED = 0x50E;
    static constexpr int32_t kBackupLog = 25;
    ProgressDialog& backupProgress() { return _backupProgress; }
    ProgressDialog& importProgress() { return _importProgress; }
    // A backup of the menu's entry (BackupRules::k*Item): its dialog, then the control's backup.
    void backup(int32_t item);
    DateTime backupInitialTime();
    void startBackup(SaveBackupDialog& dialog, int32_t type);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;
    // The viewer control's events, as its sink hands them over (Zezoz2DlgLiveEvents.cpp).
    void onControlEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}

private:
    class KeyFilter;

    void initialize();
    void readConfiguration();
    void openDatabases();
    void createControl();
    void initializeControl();
    bool checkResolution();
    void placeWindow();
    void resetPanelSettings();
    void showByWindowMode();
    void teardown();
    void fail(const std::wstring& text);

    void onLogin();
    // The user name of the login refused last, shown again by the next login dialog.
    std::wstring _refusedLoginName;
    void onBackupFileStart();
    platform::ui::LRESULT onImsLogin();
    void onImsNotice(int32_t type, intptr_t value);
    void waitForFirstPaint();
    bool preTranslateKey(uint32_t virtualKey);

    void createToolbar();
    void createMenus();
    void showButton(uint32_t command, bool show);
    void enableButton(uint32_t command, bool enable);
    void checkButton(uint32_t command, bool checked = true);
    void sendCommand(uint32_t command);
    void onPaint();
    void onMouseDown(platform::gfx::CPoint point, bool doubleClick);
    void updateMinimumSize();
    // A window that is not maximised widens by the deltas on each side (a side panel's width, negative
    // to narrow it).
    void resizeBy(int32_t leftDelta, int32_t rightDelta);
    // A window past its monitor's work area moves left by the overflow.
    void keepOnWorkArea();

    bool onCommand(uint32_t command);
    void onTimer(uint32_t id);
    void closeProgram();
    void disconnectCommand();
    void changePage(bool next);
    void setupMenu();

    void onLogout();
    bool confirmNewConnection(int32_t what);
    // The control's ConnectingAny or ConnectedAny.
    bool connectingOrConnected();
    void onConnectSite(ConnectionItem* item, int32_t mode);
    void onConnectFavorite(ConnectionItem* item, intptr_t lParam);
    void onConnectAutoSite(ConnectionItem* item, int32_t mode);
    void onConnectCallback(ConnectionItem* item, intptr_t lParam);
    void onDropCamera(ConnectionItem* item, int32_t origin);
    void onSequenceEntry(const UniqueID* id, bool favorite, intptr_t lParam);
    // A site's or favorite's layout value: 0 keeps the layout, else the first camera in that layout.
    void applyRecordLayout(int32_t layout);
    // The flows that come with the panels and dialogs.
    // A camera of a site dropped on a tile joins the live view there.
    void dropSiteCamera(const Site& site, int32_t tile, int32_t camera, int32_t origin);
    // The account prompt of a connection; a found recorder (origin 1 or 5) keeps the account. False when
    // it was cancelled.
    bool promptSiteAccount(Site& site, int32_t origin, bool addButton);
    // The program's own record of the site, which the live events keep: the stored site's, else the found
    // recorder's, else the one given.
    Site currentRecordOf(const Site& site) const;
    // The playback of a site's recordings, from the time given or else from the latest recording.
    void connectSitePlayback(Site site, int32_t origin, const DateTime* time);
    // The remote setup of a site; the connection state stays as it is.
    void connectSiteSetup(const Site& site, int32_t origin);
    void createSiteTree();
    void showSiteTree();
    platform::ui::LRESULT onSiteTreeNotify(const platform::ui::NMHDR& header);
    bool onSiteCommand(uint32_t command);
    void startDiscovery();
    void stopDiscovery();
    void createAutoSiteTree(const LnfAttributes& attributes);
    void showAutoSiteTree();
    platform::ui::LRESULT onAutoSiteTreeNotify(const platform::ui::NMHDR& header);
    void createPanels();
    void createSearchPanels();
    void placeSearchPanels();
    void showRightPages();
    void openVolumePopup();
    void onPtzCommand(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void onAlarmOutput(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void onResetAlarms();
    void onPresetLabels();
    void onRefreshStatus();
    // A panel message that the user's rights do not allow: nothing is done and a debug line is written.
    bool allowed(uint32_t right, uint32_t message);
    void onLiveConnected(const platform::com::ControlSite::EventArgs& args);
    void onLiveDisconnected(const platform::com::ControlSite::EventArgs& args);
    // The live events (Zezoz2DlgLiveEvents.cpp). The site of an event: a stored site under the table's lock,
    // else a found recorder; the change answers whether it changed the copy, which is then stored. False
    // when the site is in neither place.
    bool changeEventSite(const std::wstring& siteId, const std::function<bool(Site&)>& change);
    void reportLiveEvent(const std::wstring& address, const char16_t* eventType);
    void logLiveEvent(const std::wstring& name, const std::wstring& address, int32_t type);
    void onLiveCameraEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);
    // The recorder's system information (an IComRemoteSystemInfo) and its cameras' (an array of
    // IComCameraInfo, camera 1 first).
    void onLiveSystemInfoReceived(const std::wstring& siteId, IDispatch* info);
    void onLiveCameraInfoReceived(const std::wstring& siteId, const VARIANT* infos);
    void onLiveSyncOptionsReceived(uint32_t options);
    // The tile, layout and voice events (Zezoz2DlgTileEvents.cpp).
    void onCameraClicked(int16_t camera);
    void onCameraDblClicked();
    void onCameraChanged(int16_t camera);
    void onLayoutChanged(int32_t layout);
    void updatePageButtons();
    void onLiveVoiceTransmissionReady();
    void onLiveVoiceTransmissionStopped(int32_t reason);

    // The favorite tree, the favorite commands and the live sequence.
    void createFavoriteTree(const LnfAttributes& attributes);
    // The tree of a group kind's groups.
    GroupedTreeBox* groupTree(int32_t kind) const;
    void showFavoriteTree();
    platform::ui::LRESULT onFavoriteTreeNotify(const platform::ui::NMHDR& header);
    bool onFavoriteCommand(uint32_t command);
    void updateFavoriteEditButtons();
    void markConnectedFavorite(int32_t state);
    // The named sequence chosen from the button's menu, with its name; false when none was chosen.
    bool chooseSequenceGroup(std::wstring& name);
    void onSequenceCommand();
    void onSequenceTimer();
    void onSequenceNext();
    // The shown entry's dwell begins: when it ends the sequence moves on, whether the entry connected or not.
    void startSequenceDwell();
    // After the last live connection of a running sequence has gone.
    void onSequenceLiveDisconnected(int32_t reason);
    // A sequence entry that is gone: the next one follows shortly.
    void skipSequenceEntry();
    // Serves the window's messages for up to the time while the sequence runs; whether it still runs.
    bool waitWhileSequenceRuns(uint32_t milliseconds);
    std::unique_ptr<FavoriteTreeBox> _favoriteTree;
    std::unique_ptr<Favorite> _connectedFavorite;
    std::unique_ptr<PopupMenu> _sequenceMenu;
    int32_t _sequenceSeconds = 10;
    // Playback (the files named above).
    void onOpenStorage(const wchar_t* path, intptr_t mode);
    void onPlaybackConnected(const platform::com::ControlSite::EventArgs& args);
    void onPlaybackDisconnected(const platform::com::ControlSite::EventArgs& args);
    void onPlaybackSystemInfoReceived(const platform::com::ControlSite::EventArgs& args);
    void onPlaybackRecordingCalendarReceived(const VARIANT* dates);
    void onPlaybackRecordingTimeSliceReceived(const VARIANT* slices);
    void onPlaybackRecordingSectionListReceived(DATE from, DATE to, const VARIANT* sections);
    void onPlaybackTimeChanged(DATE time);
    void onPlaybackPaused(int32_t reason);
    void onPlaybackPlayStarted(const VARIANT* preview);
    void onPlaybackStorageListReceived(const VARIANT* storages);
    void onPlaybackStorageChanged();
    platform::ui::LRESULT onCalendarNotify(const platform::ui::NMHDR& header);
    platform::ui::LRESULT onEventSearchNotify(const platform::ui::NMHDR& header);
    platform::ui::LRESULT onTextInSearchNotify(const platform::ui::NMHDR& header);
    void onPlaybackSearchCalendarReceived(const VARIANT* dates, int32_t mode);
    void onPlaybackEventListReceived(bool hasPrevious, bool hasNext, const VARIANT* events);
    void onPlaybackTextInListReceived(bool hasPrevious, bool hasNext, const VARIANT* records);
    void onPlaybackCameraTitleChanged(int32_t camera);
    void rebuildStorageMenu();
    void storageMenuCommand();
    void goToTime();
    bool onPlaybackCommand(uint32_t command);
    void onHideSearchPanels(uint32_t panels);
    void onJumpTimer();
    // Plays over the whole search range, so that the recorder goes on from where it is.
    void playWholeRange(int32_t type, bool forward, int32_t argument);
    // The play buttons of a stopped transport, or those of the state's direction and speed.
    void showPlayButtons(bool playing);
    // The panel of a search mode; null for a mode whose panel is not made.
    SearchPanel* searchPanel(int32_t mode) const;
    // Backups (Zezoz2DlgBackup.cpp).
    void backupMenuCommand();
    void onBackupStarted();
    void onBackupCompleted(int32_t result);
    // The sections of the backup's interval, each shown with its times from the calendar panel's day.
    void onPlaybackBackupSectionListReceived(DATE from, DATE to, const std::vector<int32_t>& sections);
    // Whether the self-playing backup can be made: says which of its files are missing when it cannot.
    bool executableBackupPossible();
    ProgressDialog _backupProgress{this};
    // The system-log line of the backup started last, written with its result; none for a local storage.
    std::optional<std::string> _backupLogLine;
    // The sites whose live session began in the system log and has not ended there.
    std::set<std::wstring> _liveLoggedSites;
    ProgressDialog _importProgress{this};
    PendingPlayback _pendingPlayback;
    int32_t _playbackSource = kRemoteSource;
    int32_t _playbackCameraCount = 0;
    // The day change of a play across midnight: pending, the day moved into, the calendar's latest day.
    bool _refreshPending = false;
    Date _dayChangeDay;
    Date _latestRecordedDay;
    // A jump to an end that waits for the pause.
    bool _jumpDue = false;
    // Jumps asked for whose pause report has not come: a report that comes after a newer play command
    // belongs to the jump and leaves the playing state alone.
    int32_t _jumpReportsDue = 0;
    DateTime _gotoMoment = DateTime::invalid();
    std::unique_ptr<UniqueID> _storageSiteId;
    // The recorder's storages (id, type) and the one asked for.
    std::vector<std::pair<std::wstring, int32_t>> _storages;
    size_t _currentStorage = 0;

    zezoz2::CommandLineInfo& _commandLineInfo;
    DebugKeySequence _keySequence;
    bool _paintedOnce = false;
    bool _initialized = false;
    bool _startFailed = false;
    bool _tornDown = false;
    int32_t _mode = kLiveMode;
    zezoz2::Zirovezo _control;
    std::unique_ptr<KeyFilter> _keyFilter;
    std::unique_ptr<ProviderTable> _providers;
    std::vector<std::wstring> _imsAddresses;
    std::vector<int32_t> _imsPorts;
    IMS_HANDLE _ims = nullptr;
    bool _imsLoggedIn = false;
    // The password typed at the login, for the integration server; dropped once its login returns.
    std::wstring _typedPassword;
    std::string _dataFolder;
    std::string _lnfFolder;
    bool _hwaccel = false;

    std::map<uint32_t, std::unique_ptr<ImageButton>> _buttons;
    // The controls the window paints itself, in creation order.
    std::vector<PaintableWnd*> _controls;
    std::unique_ptr<PopupMenu> _setupMenu;
    std::unique_ptr<PopupMenu> _backupMenu;
    bool _leftPanel = false;
    bool _rightPanel = false;
    int32_t _treeTab = 0;
    int32_t _rightPage = 0;
    int32_t _layout = 3;
    int32_t _previousLayout = 3;
    int32_t _connectionState = kIdle;
    bool _bandwidthTimer = false;
    std::optional<double> _bandwidth = 0.0;
    int32_t _playbackProductCode = 0;
    std::unique_ptr<Site> _rememberedSite;
    int32_t _volume = 50;
    bool _muted = false;
    std::unique_ptr<SiteTreeBox> _siteTree;
    std::unique_ptr<TextBox> _siteSearch;
    std::unique_ptr<PtzPanel> _ptzPanel;
    std::unique_ptr<DvrPanel> _dvrPanel;
    std::unique_ptr<TextInPanel> _textInPanel;
    std::unique_ptr<CalendarSearchPanel> _calendarPanel;
    std::unique_ptr<EventSearchPanel> _eventPanel;
    std::unique_ptr<TextInSearchPanel> _textInSearchPanel;
    std::unique_ptr<PopupMenu> _storageMenu;
    std::unique_ptr<AudioVolumeController> _volumePopup;
    ZeroconfServiceBrowser _discovery;
    std::unique_ptr<AutoSiteTreeBox> _autoSiteTree;

    // Remote setup and the digital-signage import.
    void onSetupConnected(const platform::com::ControlSite::EventArgs& args);
    void onSetupDisconnected(const platform::com::ControlSite::EventArgs& args);
    // Escape ends a remote setup session, from its loading notice on.
    void endRemoteSetupOnEscape();
    void onUpgradeReadyReceived(const std::wstring& packageCode, int32_t infoLength, bool littleEndian);
    void onUpgradeFailed(int32_t reason);
    void onExportReceived(int16_t handle, int32_t type);
    void onImportReceived(int16_t handle, int32_t type, uint64_t maxSize);
    // The zone tools get the event's account; the password goes through a pipe.
    void startZoneTool(const char* program, const platform::com::ControlSite::EventArgs& args);
    void enableSetupScreenInput(bool enable);
    // Makes the language of the settings current again before a dialog of the setup.
    void restoreLanguage();
    void answerSetupImport(int16_t handle, int32_t type, bool state, const std::vector<std::wstring>& files);
    bool onSignageTransferEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);
    void runSignageProgress();
    // Cancels a running check and joins it; refuse also refuses its request. A check whose limit question
    // is open waits in it, and is joined once it has been answered.
    void endSignageCheck(bool refuse);
    void joinEndedSignageChecks();
    std::wstring _webSetupAddress;
    // From the remote setup's start until the control reports its end.
    bool _remoteSetupRunning = false;
    std::unique_ptr<DigitalSignageValidator> _signageValidator;
    std::vector<std::unique_ptr<DigitalSignageValidator>> _endedSignageChecks;
    uint32_t _signageChecks = 0;
    bool _signageQuestionOpen = false;
    bool _signageRestart = false;

    // The event pop-up.
    void onShowCamera(int32_t camera, int32_t layout);
    void onEventPopupSwitch(bool on);
    // An event on the status panel's recorder: the tile that shows the camera pops up.
    void onPopupCamera(int32_t camera);
    std::unique_ptr<EventPopuper> _eventPopuper;

    // The secondary-monitor programs. The password typed at the login is kept only until they have
    // started.
    void startSecondaryPrograms();
    void wipeLoginPassword();
    std::wstring _loginPassword;
    std::unique_ptr<SecondaryMonitorPrograms> _secondaryPrograms;

    // The screenshot command, the screen cover around show-state changes and the splash at start
    // (Zezoz2DlgScreenshot.cpp).
public:
    static constexpr uint32_t kScreenshotCommand = 4144;
    ReplicaDialog* screenCover() const { return _screenCover.get(); }

private:
    void takeScreenshot();
    void createScreenCover();
    // Lays the cover over the window's monitor; false when none could be shown.
    bool coverScreen();
    void uncoverScreen();
    // The edition's splash, waited for; none in other editions.
    void showSplash();
    std::unique_ptr<ReplicaDialog> _screenCover;

    // The settings' groups applied (Zezoz2DlgSettings.cpp).
    void applyAudioSettings();
    void applySystemSettings();
    void applyDisplaySettings();
    void applySequenceSettings();
    void applyLanguage();
    // Buttons and menus follow the logged-in user's rights.
    void followUserRights();
    AppliedSettings _applied;

    std::unique_ptr<GpsPanel> _gpsPanel;
};

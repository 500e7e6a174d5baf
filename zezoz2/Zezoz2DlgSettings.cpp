// The main window as a listener of the settings store: each changed group of settings applied to the viewer
// control, the trees, the panels and the menus, then the notification program told; and the setup command.
#include <QString>
#include <QWidget>

#include "appdata/Authorizer.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SetupLimits.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/WindowChannel.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "uikit/WindowAlphaBlender.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/dialogs/setup/SetupDialog.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"
#include "zezoz2/ToolbarTable.h"
#include "zezoz2/Zezoz2Dlg.h"

#include "zezoz2/EventPopuper.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
constexpr DISPID kLanguageId = 0x1;
constexpr DISPID kDateFormat = 0x2;
constexpr DISPID kTimeFormat = 0x3;
constexpr DISPID kAlphaBlending = 0x4;
constexpr DISPID kAspectRatio = 0x13;
constexpr DISPID kReconnectable = 0x15;
constexpr DISPID kSetDateTimeOSD = 0x119;
constexpr DISPID kSetOSDVisibility = 0x11A;
constexpr DISPID kSetTitleOSD = 0x30C;
constexpr uint32_t kCallbackSettingsChanged = 101;
constexpr uint32_t kRemoteSetupRight = 0x1000000;
// 1041 is 0x411, the Windows language identifier for Japanese; applyLanguage picks the toolbar
// button set with it.
constexpr int32_t kJapanese = 1041;
// The control's time formats: 24 hours with seconds, and 12 hours with seconds and AM/PM.
constexpr int32_t kTime24 = 1;
constexpr int32_t kTime12 = 3;

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

const User& loggedInUser() {
    return Authorizer::getInstance()->user();
}

// Changes only the disabled bit, so the item's other flags survive. A null menu or an id the menu
// lacks is passed over, which lets callers run before the menu exists.
void enableMenuItem(PopupMenu* menu, int32_t id, bool enable) {
    if (PopupMenuItem* item = menu ? menu->findItem(id, false) : nullptr) {
        item->flags = enable ? (item->flags & ~PopupMenuItem::kDisabled) : (item->flags | PopupMenuItem::kDisabled);
    }
}

void relabelMenuItem(PopupMenu* menu, int32_t id, const char* key) {
    if (PopupMenuItem* item = menu ? menu->findItem(id, false) : nullptr) {
        item->text = languageText(key);
    }
}
} // namespace

// Maps the stored position, an index from 0 to 5, to the alignment value sent with the date and
// time font size. Position 0 gives 17 and position 5 gives 68; anything outside the table, such as
// -1 or 6, falls back to 66, the same value as position 4.
int32_t Zezoz2Dlg::dateTimeAlignment(int32_t position) {
    constexpr int32_t alignments[] = {17, 18, 20, 65, 66, 68};
    return position >= 0 && position < 6 ? alignments[position] : 66;
}

// The groups value is a bit mask and each bit is tested on its own, so one call can apply several
// groups, in the fixed order below. A mask with no known bit applies nothing, but the notification
// is still sent.
void Zezoz2Dlg::onSetupChanged(int32_t groups) {
    if (groups & kSetupGroupAudio) {
        applyAudioSettings();
    }
    if (groups & kSetupGroupSystem) {
        applySystemSettings();
    }
    if (groups & kSetupGroupDisplay) {
        applyDisplaySettings();
    }
    if (groups & kSetupGroupSequence) {
        applySequenceSettings();
    }
    if (groups & kSetupGroupUserRights) {
        followUserRights();
    }
    if (groups & kSetupGroupLanguage) {
        applyLanguage();
    }
    // Sent last, so the window has applied the settings before the receiver hears of the change.
    // The whole mask goes along, including bits this window does not handle.
    WindowChannel::send(L"QuvelCallback2", kCallbackSettingsChanged, 0, static_cast<LPARAM>(groups));
}

void Zezoz2Dlg::applyAudioSettings() {
    Setup& setup = *Setup::getInstance();
    // The volume is narrowed to 16 bits for volumeChanged below, so the limits behind this read
    // must stay within the range of int16_t.
    _volume = readLimited(setup, kSetupAudioVolume);
    _muted = readLimitedTruth(setup, kSetupAudioMuted);
    // The panes keep their own visibility: the window system holds it, so nothing is re-applied.
    volumeChanged(static_cast<int16_t>(_volume), _muted);
}

// Compares the stored values with those kept in _applied and acts only on a difference, so a
// repeated notice with unchanged settings does not disturb the control or the open popups.
void Zezoz2Dlg::applySystemSettings() {
    Setup& setup = *Setup::getInstance();
    const bool reconnectable = readLimitedTruth(setup, kSetupLiveReconnectable);
    if (reconnectable != _applied.reconnectable) {
        // Recorded even while a sequence runs and the control is left alone. A later call with the
        // same value then sees no difference and skips the control, so it is the stop of the
        // sequence that has to bring the value to it.
        _applied.reconnectable = reconnectable;
        // A running sequence keeps reconnection off; its stop applies the stored value.
        if (!isSequenceRunning()) {
            _control.setProperty(kReconnectable, Variant::boolean(reconnectable));
        }
    }
    // A stored 5 becomes 5000 here. The cast comes before the multiplication, so a negative value
    // would turn into a huge one; the limits of the setting must exclude it.
    const uint32_t popupTime = static_cast<uint32_t>(readLimited(setup, kSetupEventPopupDuration)) * 1000u;
    if (popupTime != _applied.eventPopupTime) {
        _applied.eventPopupTime = popupTime;
        // The popup object may not exist yet; the new time is already kept in _applied by then.
        if (_eventPopuper) {
            _eventPopuper->applyDuration();
        }
    }
}

// Reads the settings first, then applies them in two ways: the date and time formats and the alpha
// value are set on each call, while the rest is sent only when it differs from _applied. A new
// setting that is costly or visible to re-apply belongs with the second kind.
void Zezoz2Dlg::applyDisplaySettings() {
    Setup& setup = *Setup::getInstance();
    const bool aspectRatio = readLimitedTruth(setup, kSetupAspectRatio);
    const bool alphaBlending = readLimitedTruth(setup, kSetupAlphaBlending);
    readLimitedTruth(setup, kSetupVideoOverlay);
    readLimited(setup, kSetupHwaccel);
    const int32_t dateFormat = readLimited(setup, kSetupDateFormat);
    const int32_t timeFormat = readLimited(setup, kSetupTimeFormat);
    const int32_t fontSize = readLimited(setup, kSetupDateTimeFontSize);
    const int32_t position = readLimited(setup, kSetupDateTimePosition);
    const int32_t titleSize = readLimited(setup, kSetupTitleFontSize);
    const int32_t treeStep = readLimited(setup, kSetupTreeFontSize);
    const bool showAddress = readLimitedTruth(setup, kSetupShowAddressTreeSite);
    const int32_t osdMask = readLimited(setup, kSetupOsdVisibilityMask);

    AppConstants::getInstance()->setDateFormatId(dateFormat);
    AppConstants::getInstance()->setTimeFormatId(timeFormat);
    // 204 of 255 is 80 percent opacity. The same value goes to the program's own windows and to
    // the control so that both blend alike.
    const uint8_t alpha = alphaBlending ? 204 : 255;
    WindowAlphaBlender::getInstance()->setAlpha(alpha);
    _control.setProperty(kAlphaBlending, Variant::i2(alpha));
    // Only 1 to 8 are passed on; a stored 9 reaches the control as 0, while AppConstants above has
    // received the stored number unchanged.
    _control.setProperty(kDateFormat, Variant::i4(dateFormat >= 1 && dateFormat <= 8 ? dateFormat : 0));
    // A stored 1 selects the 24-hour format; every other value, 2 included, selects the 12-hour
    // one.
    _control.setProperty(kTimeFormat, Variant::i4(timeFormat == 1 ? kTime24 : kTime12));
    if (aspectRatio != _applied.aspectRatio) {
        _applied.aspectRatio = aspectRatio;
        _control.setProperty(kAspectRatio, Variant::boolean(aspectRatio));
    }
    // One control call carries both size and position, so a change in either sends both again.
    if (fontSize != _applied.dateTimeFontSize || position != _applied.dateTimePosition) {
        _applied.dateTimeFontSize = fontSize;
        _applied.dateTimePosition = position;
        _control.invoke(kSetDateTimeOSD,
                        {Variant::i2(static_cast<int16_t>(fontSize)), Variant::i4(dateTimeAlignment(position))});
    }
    // The edition is tested first: in other editions the title size is neither sent nor recorded
    // as applied.
    if (OemIdentifier::getInstance()->getCode() == kOemLARCH && titleSize != _applied.titleFontSize) {
        _applied.titleFontSize = titleSize;
        _control.invoke(kSetTitleOSD, {Variant::i2(static_cast<int16_t>(titleSize))});
    }
    if (osdMask != _applied.osdVisibilityMask) {
        _applied.osdVisibilityMask = osdMask;
        // The control gets the low five bits only, so 0x3F is sent as 0x1F. The comparison above
        // uses the full mask, so a change in a higher bit alone sends the same five bits again.
        _control.invoke(kSetOSDVisibility, {Variant::i4(osdMask & 0x1F)});
    }
    if (treeStep != _applied.treeFontStep) {
        _applied.treeFontStep = treeStep;
        // The casts give the three trees one pointer type, which the braced list needs. The
        // pointers are borrowed from their owners, and a tree that was not created is null and
        // skipped.
        for (TreeBox* tree : {static_cast<TreeBox*>(_siteTree.get()), static_cast<TreeBox*>(_favoriteTree.get()),
                              static_cast<TreeBox*>(_autoSiteTree.get())}) {
            if (tree) {
                tree->setFontScale(treeStep, true);
            }
        }
    }
    if (showAddress != _applied.showAddress) {
        _applied.showAddress = showAddress;
        if (_siteTree) {
            _siteTree->setShowAddress(showAddress, true);
        }
    }
}

// Takes the new sequence duration, stops or restarts a running sequence where that is needed, and
// leaves the sequence button enabled only while the table has an entry.
void Zezoz2Dlg::applySequenceSettings() {
    size_t count = 0;
    if (edition().usesSequenceGroups()) {
        // The decisions are made under the table's lock and carried out after the inner block has
        // released it, so stopSequence and startSequence do not run with the mutex held. The group
        // pointer is used only inside that block.
        bool restart = false;
        bool gone = false;
        {
            SequencesContainer& table = *SequencesContainer::getInstance();
            MutexLock lock(table.mutex());
            count = table.records().size();
            const SequenceGroup* group = table.find(LiveSequencer::getInstance()->group());
            gone = isSequenceRunning() && !group;
            // The new time is stored even when no sequence runs, ready for the next start. If a
            // sequence is running on 10 and the group now says 15, the flag makes it stop and
            // start again with 15.
            if (group && group->getTime() != _sequenceSeconds) {
                _sequenceSeconds = group->getTime();
                restart = isSequenceRunning();
            }
        }
        if (gone) {
            stopSequence();
        } else if (restart) {
            stopSequence();
            startSequence();
        }
    } else {
        // Without groups the duration is one global setting. It is only stored here; a running
        // sequence is not restarted for it, unlike in the branch above.
        _sequenceSeconds = readLimited(*Setup::getInstance(), kSetupSequenceDuration);
        SequenceContainer& table = *SequenceContainer::getInstance();
        MutexLock lock(table.mutex());
        count = table.sequences().size();
    }
    // The running state is asked again because the group branch may have stopped the sequence
    // already.
    if (count < 1 && isSequenceRunning()) {
        stopSequence();
    }
    enableSequenceButton(count > 0);
}

// Brings buttons, panels and menu entries in line with the rights of the current user. Each state
// is computed anew from the rights, so the method can be called again after any change of user.
void Zezoz2Dlg::followUserRights() {
    const User& user = loggedInUser();
    const bool live = user.hasRight(kLiveRight);
    const bool playback = user.hasRight(kPlaybackRight);
    enableButton(4104, live);
    enableButton(4105, playback || user.hasRight(kLocalPlaybackRight | kBackupPlaybackRight));
    enableButton(4106, live || playback || user.hasRight(kSetupRight));
    updateEditButtons();
    // Until the window is initialized the control is not asked for its camera, and the PTZ panel
    // and the voice button are left as they are.
    if (_initialized) {
        const int16_t camera = _control.GetCamera();
        refreshPtzPanel(_control.PtzAvailable(camera));
        enableVoiceButton(_control.VoiceAvailable(camera));
    }
    enableMenuItem(_setupMenu.get(), 0, user.hasRight(kSetupRight));
    enableMenuItem(_setupMenu.get(), 1, user.hasRight(kRemoteSetupRight));
    // The setup button opens its menu only where an entry is left to choose: the log-out entry needs no right.
    const bool logout = _setupMenu && _setupMenu->findItem(2, false);
    enableButton(4103, user.hasRight(kSetupRight) || user.hasRight(kRemoteSetupRight) || logout);
}

// Reads the current language but does not select it, so LanguageIdentifier must have been switched
// before this runs. Texts already placed in the title, menus and tooltips do not follow by
// themselves and are set again one by one.
void Zezoz2Dlg::applyLanguage() {
    LanguageIdentifier& languages = *LanguageIdentifier::getInstance();
    const int32_t language = languages.getCurrentLanguage();
    _control.setProperty(kLanguageId, Variant::ui4(static_cast<uint32_t>(language)));
    setWindowText(programTitle(kTitleRole));
    invalidate(false);
    relabelMenuItem(_setupMenu.get(), 0, "IDS_SETUP");
    relabelMenuItem(_setupMenu.get(), 1, "IDS_REMOTE_SETUP");
    if (edition().hasAlternativeTreeBar() && _leftPanel) {
        // Two sets of six buttons share the bar: Japanese shows 4152 to 4157 and hides 4136 to
        // 4141, any other language the reverse. Both loops run each time, so a switch in either
        // direction leaves one set visible.
        const bool secondSet = language == kJapanese;
        for (uint32_t command = 4136; command <= 4141; ++command) {
            showButton(command, !secondSet);
        }
        for (uint32_t command = 4152; command <= 4157; ++command) {
            showButton(command, secondSet);
        }
    }
    if (!_storages.empty()) {
        rebuildStorageMenu();
    }
    for (const zezoz2::ToolbarButton& entry : zezoz2::toolbarButtons()) {
        // The table may name buttons this window has not created, and entries without a tooltip
        // key keep what they have.
        if (ImageButton* control = button(entry.command); control && entry.tooltipKey) {
            control->widget()->setToolTip(QString::fromStdWString(languageText(entry.tooltipKey)));
        }
    }
}

// The dialog's result is not used and no setting is applied here; applying them is the work of
// onSetupChanged.
void Zezoz2Dlg::openSetup() {
    SetupDialog dialog(_dataFolder, this);
    dialog.doModal();
}

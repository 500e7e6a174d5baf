// The main window's live sequence: the sequence button and its menu of named sequences, start and stop, the
// dwell of each entry on timer 256, and the steps after the dwell or a disconnection of a sequence entry.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TickClock.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
constexpr DISPID kReconnectable = 0x15;
constexpr DISPID kConnectingAny = 0x106;
constexpr DISPID kDisconnectLiveAll = 0x125;
constexpr uint32_t kSequenceButton = 4143;
// How long a refused or unreachable entry's message stays before the next step, and how long a missing
// entry waits.
constexpr uint32_t kReasonWait = 999;
constexpr uint32_t kMissingEntryWait = 100;

LiveSequencer& sequencer() {
    return *LiveSequencer::getInstance();
}

bool truth(const Variant& value) {
    return value.vt == VT_BOOL && value.boolVal != 0;
}

// Reasons after which the entry's message is left up for a while: unreachable, and the login refusals.
bool keepsMessage(int32_t reason) {
    return reason == 6 || (reason >= 19 && reason <= 22);
}
} // namespace

bool Zezoz2Dlg::isSequenceRunning() const {
    return sequencer().isRunning();
}

void Zezoz2Dlg::startSequence() {
    _control.setProperty(kReconnectable, Variant::boolean(false));
    sequencer().begin();
    checkButton(kSequenceButton, true);
    if (ImageButton* control = button(kSequenceButton)) {
        control->invalidate(false);
    }
    postMessage(getSafeHwnd(), WM_TIMER, kSequenceTimer, 0);
}

void Zezoz2Dlg::stopSequence() {
    if (truth(_control.invoke(kConnectingAny))) {
        _control.invoke(kDisconnectLiveAll, {Variant::boolean(true), Variant::ui4(1000)});
    }
    sequencer().stop();
    checkButton(kSequenceButton, false);
    if (ImageButton* control = button(kSequenceButton)) {
        control->invalidate(false);
    }
    _control.setProperty(kReconnectable, Variant::boolean(_applied.reconnectable));
    if (!_connectedFavorite && _dvrPanel) {
        _dvrPanel->setEventPopupAllowed(true);
    }
}

bool Zezoz2Dlg::chooseSequenceGroup(std::wstring& name) {
    std::vector<std::pair<std::string, UniqueID>> groups;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        for (const auto& [id, group] : table.records()) {
            groups.emplace_back(group->getName(), id);
        }
    }
    // By name in byte order; equal names keep the table's order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ImageButton* control = button(kSequenceButton);
    if (!_sequenceMenu || !control) {
        return false;
    }
    _sequenceMenu->removeAllItems();
    for (size_t index = 0; index < groups.size(); ++index) {
        _sequenceMenu->appendItem(platform::sys::ansiToWide(groups[index].first).c_str(), static_cast<int32_t>(index));
    }
    const CRect place = childRect(*control);
    const CPoint below = clientToScreen(CPoint(place.left, place.bottom));
    const int32_t position = _sequenceMenu->trackPopup(below.x, below.y, 0, false);
    const PopupMenuItem* item = position < 0 ? nullptr : _sequenceMenu->findItem(position, true);
    if (!item || item->id < 0 || static_cast<size_t>(item->id) >= groups.size()) {
        return false;
    }
    const auto& [chosen, id] = groups[static_cast<size_t>(item->id)];
    SequencesContainer& table = *SequencesContainer::getInstance();
    MutexLock lock(table.mutex());
    const SequenceGroup* group = table.find(id);
    if (!group) {
        return false;
    }
    sequencer().setGroup(id);
    _sequenceSeconds = group->getTime();
    name = platform::sys::ansiToWide(chosen);
    return true;
}

void Zezoz2Dlg::onSequenceCommand() {
    if (!isButtonChecked(kSequenceButton)) {
        _control.ShowSignBoard(languageText("IDS_SEQUENCE_OFF"));
        stopSequence();
        return;
    }
    const bool groups = OemIdentifier::getInstance()->getOem()->usesSequenceGroups();
    sequencer().setUsesGroups(groups);
    if (!groups) {
        _sequenceSeconds = Setup::getInstance()->getInt(kSetupSequenceDuration, SequenceSetupDialog::kDefaultDuration);
        _control.ShowSignBoard(languageText("IDS_SEQUENCE_ON"));
        startSequence();
        return;
    }
    std::wstring name;
    if (!chooseSequenceGroup(name)) {
        // Nothing runs, so the button shows nothing running.
        checkButton(kSequenceButton, false);
        if (ImageButton* control = button(kSequenceButton)) {
            control->invalidate(false);
        }
        return;
    }
    _control.ShowSignBoard(languageText("IDS_SEQUENCE_ON") + L" " + name);
    startSequence();
}

void Zezoz2Dlg::onSequenceTimer() {
    if (!isSequenceRunning()) {
        return;
    }
    if (Timer* timer = sequencer().timer()) {
        timer->stop();
    }
    if (connectingOrConnected()) {
        // The step follows once the last live connection is gone.
        _control.invoke(kDisconnectLiveAll, {Variant::boolean(false), Variant::ui4(0)});
    } else {
        sequencer().step();
    }
}

void Zezoz2Dlg::onSequenceNext() {
    if (isSequenceRunning()) {
        sequencer().step();
    }
}

void Zezoz2Dlg::startSequenceDwell() {
    Timer* timer = sequencer().timer();
    if (isSequenceRunning() && timer) {
        timer->start(this, static_cast<uint32_t>(std::max(_sequenceSeconds, 1)) * 1000u);
    }
}

bool Zezoz2Dlg::waitWhileSequenceRuns(uint32_t milliseconds) {
    const uint32_t start = platform::sys::getTickCount();
    QTimer wake;
    wake.setSingleShot(true);
    while (isSequenceRunning() && getSafeHwnd() != 0) {
        const int64_t left = int64_t(milliseconds) - int64_t(platform::sys::getTickCount() - start);
        if (left <= 0) {
            break;
        }
        // Sleeps in the event loop until a message comes or the deadline passes.
        wake.start(static_cast<int>(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return isSequenceRunning();
}

void Zezoz2Dlg::onSequenceLiveDisconnected(int32_t reason) {
    if (!isSequenceRunning()) {
        return;
    }
    // The entry is over: its dwell must not step again while its message stays.
    if (Timer* timer = sequencer().timer()) {
        timer->stop();
    }
    if (keepsMessage(reason) && !waitWhileSequenceRuns(kReasonWait)) {
        _control.HideMessage();
        return;
    }
    sequencer().step();
}

void Zezoz2Dlg::skipSequenceEntry() {
    if (isSequenceRunning() && waitWhileSequenceRuns(kMissingEntryWait)) {
        postMessage(getSafeHwnd(), WM_SEQUENCE_NEXT, 0, 0);
    }
}

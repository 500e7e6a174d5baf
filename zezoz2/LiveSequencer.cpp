/*
 * Steps through a stored sequence and sends the main window one site or favorite per step. The
 * entry comes from the chosen named group or from the single stored sequence, depending on
 * _groups, and _position carries the place between steps. Both tables are read under their own
 * mutex, and the message goes out after the lock is released.
 */
#include "zezoz2/LiveSequencer.h"

#include <algorithm>

#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"

LiveSequencer* LiveSequencer::getInstance() {
    return singletonInstance<LiveSequencer>();
}

void LiveSequencer::attach(platform::ui::Window* window) {
    _window = window;
    if (window) {
        // Timer and window share a lifetime: detaching drops the timer and ends the run, while the
        // position and the chosen group stay.
        _timer = std::make_unique<Timer>(kTimerId);
    } else {
        _timer.reset();
        _running = false;
    }
}

void LiveSequencer::begin() {
    _running = true;
    _position = 0;
}

void LiveSequencer::stop() {
    _running = false;
    if (_timer) {
        _timer->stop();
    }
}

void LiveSequencer::step() {
    _groups ? stepGroup() : stepSequence();
}

void LiveSequencer::stepGroup() {
    std::vector<SequenceEntry> entries;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        const SequenceGroup* group = table.find(_group);
        if (!group) {
            return;
        }
        // Copied so that the lock is not held while the window handles the message.
        entries = group->getEntries();
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    if (count < 1) {
        return;
    }
    // Catches the position left past the end by the last step, or by a group that has since become
    // shorter.
    if (_position >= count || _position < 0) {
        _position = 0;
    }
    SequenceEntry entry = entries[static_cast<size_t>(_position++)];
    // An empty entry ends the round: back to the first.
    if (entry.type == kSequenceEmpty) {
        entry = entries.front();
        // The first entry is sent in this same step, so the next step continues with the second.
        _position = 1;
    }
    send(entry.type, entry.target);
}

void LiveSequencer::stepSequence() {
    Sequence next;
    {
        SequenceContainer& table = *SequenceContainer::getInstance();
        MutexLock lock(table.mutex());
        const std::vector<Sequence>& sequences = table.sequences();
        const int32_t count = static_cast<int32_t>(sequences.size());
        if (count == 0) {
            return;
        }
        if (_position >= count || _position < 0) {
            _position = 0;
        }
        next = sequences[static_cast<size_t>(_position++)];
        // Wraps at once, unlike stepGroup: after the third of three entries the position is
        // already 0.
        if (_position >= count) {
            _position = 0;
        }
    }
    send(next.getType(), next.getTarget());
}

void LiveSequencer::send(int32_t type, const UniqueID& target) {
    if (!_window) {
        return;
    }
    // The message carries a pointer to this local copy, so the receiver must copy the id if it
    // needs it after the call.
    UniqueID lent = target;
    if (type == kSequenceSite) {
        platform::ui::sendMessage(_window->handle(), WM_SEQUENCE_SITE, reinterpret_cast<platform::ui::WPARAM>(&lent), 0);
    } else if (type == kSequenceFavorite) {
        platform::ui::sendMessage(_window->handle(), WM_SEQUENCE_FAVORITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&lent), 0);
    }
}

bool LiveSequencer::hasFavoriteEntry() const {
    const auto favorite = [](int32_t type) { return type == kSequenceFavorite; };
    if (!_groups) {
        SequenceContainer& table = *SequenceContainer::getInstance();
        MutexLock lock(table.mutex());
        return std::any_of(table.sequences().begin(), table.sequences().end(),
                           [&](const Sequence& s) { return favorite(s.getType()); });
    }
    SequencesContainer& table = *SequencesContainer::getInstance();
    MutexLock lock(table.mutex());
    const SequenceGroup* group = table.find(_group);
    // A group that is no longer in the table counts as having no favorite.
    return group && std::any_of(group->getEntries().begin(), group->getEntries().end(),
                                [&](const SequenceEntry& e) { return favorite(e.type); });
}

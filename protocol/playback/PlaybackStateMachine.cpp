/*
 * Passes each event to the current state while holding one recursive mutex. A state usually
 * answers by calling transit and then its context, all inside the same event, so another thread's
 * event starts only after the whole reaction has ended.
 */
#include "protocol/playback/PlaybackStateMachine.h"

#include <chrono>
#include <thread>

#include "basekit/DebugOutput.h"

PlaybackStateMachine::Guard::Guard(PlaybackStateMachine& machine) : _machine(machine) {
    _machine.lock();
}

PlaybackStateMachine::Guard::~Guard() {
    _machine.unlock();
}

PlaybackStateMachine::PlaybackStateMachine(IPlaybackStateMachineContext& context) : _context(context) {}

// Returns only with the mutex held: a round that times out just writes the debug line and the next
// begins.
void PlaybackStateMachine::lock() {
#if defined(__SANITIZE_THREAD__)
    // The thread checker does not see a timed lock taken (pthread_mutex_clocklock): it takes rounds of
    // plain attempts, which it sees, with the same line after each round.
    auto roundEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockRoundMs);
    while (!_mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= roundEnd) {
            debugPrintln("PlaybackStateMachine: still waiting for the machine's mutex");
            roundEnd += std::chrono::milliseconds(kLockRoundMs);
        }
        // Pauses between attempts so that the wait does not spin on a processor.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
#else
    while (!_mutex.try_lock_for(std::chrono::milliseconds(kLockRoundMs))) {
        debugPrintln("PlaybackStateMachine: still waiting for the machine's mutex");
    }
#endif
}

void PlaybackStateMachine::play(const PlaybackRequest& request) {
    Guard guard(*this);
    // _current is read after the guard is taken, so no other thread can change the state in
    // between. The call may itself replace _current; the old state object stays valid because it
    // is a member of the machine.
    _current->play(request);
}

void PlaybackStateMachine::stop() {
    Guard guard(*this);
    _current->stop();
}

void PlaybackStateMachine::changeChannels(const BitMask32& channels) {
    Guard guard(*this);
    _current->changeChannels(channels);
}

void PlaybackStateMachine::stopped(uint32_t reason) {
    Guard guard(*this);
    _current->stopped(reason);
}

void PlaybackStateMachine::frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) {
    Guard guard(*this);
    _current->frameReceived(frame, flag, position);
}

void PlaybackStateMachine::storageUnknown() {
    Guard guard(*this);
    _current->storageUnknown();
}

void PlaybackStateMachine::disconnected() {
    Guard guard(*this);
    _current->disconnected();
}

void PlaybackStateMachine::storageChanging() {
    Guard guard(*this);
    _current->storageChanging();
}

void PlaybackStateMachine::storageKnown() {
    Guard guard(*this);
    _current->storageKnown();
}

void PlaybackStateMachine::transit(PlaybackState& next) {
    debugPrint("TRANSIT TO: ");
    debugPrintln("%s", next.name());
    // Nests inside the guard of the event that called transit; a mutex that is not recursive would
    // deadlock here.
    Guard guard(*this);
    _current = &next;
}

PlaybackState& PlaybackStateMachine::current() {
    Guard guard(*this);
    // The reference stays valid for the machine's life, but another thread may change the state as
    // soon as the guard is released.
    return *_current;
}

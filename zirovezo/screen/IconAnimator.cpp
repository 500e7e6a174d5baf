/*
 * Runs one shared thread that lets each registered icon draw itself on the current target, then
 * sleeps before the next round. A round holds the target lock throughout and takes the items lock
 * inside it, so other code needing both must keep that order. A third lock keeps start and halt
 * from overlapping.
 */
#include "zirovezo/screen/IconAnimator.h"

#include "zirovezo/screen/AnimatedIconOSD.h"

namespace {
constexpr uint32_t kRoundMilliseconds = 150;
}

IconAnimator::IconAnimator() : LoopingThread("AnimatedIconOSD::Animator", 0, 0) {}

IconAnimator& IconAnimator::instance() {
    // Built on first use and never destroyed: icons may outlive any static order.
    static IconAnimator* animator = new IconAnimator();
    return *animator;
}

void IconAnimator::add(AnimatedIconOSD* item) {
    MutexLock guard(_itemsMutex);
    _items.insert(item);
}

void IconAnimator::remove(AnimatedIconOSD* item) {
    MutexLock guard(_itemsMutex);
    _items.erase(item);
}

void IconAnimator::setTarget(DrawingContext* target) {
    MutexLock guard(_targetMutex);
    _target = target;
}

DrawingContext* IconAnimator::getTarget() {
    MutexLock guard(_targetMutex);
    return _target;
}

void IconAnimator::wake() {
    if (getState() == Paused) {
        resume();
    }
}

void IconAnimator::start() {
    MutexLock guard(_lifeMutex);
    if (!_started) {
        _started = true;
        LoopingThread::start();
    }
}

void IconAnimator::halt() {
    MutexLock guard(_lifeMutex);
    if (_started) {
        stop();
        join();
        _started = false;
    }
}

void IconAnimator::runOnce() {
    bool shown = false;
    {
        MutexLock targetGuard(_targetMutex);
        if (_target) {
            MutexLock itemsGuard(_itemsMutex);
            for (AnimatedIconOSD* item : _items) {
                // The call stands before the ||, so icons after the first shown one are still
                // animated.
                shown = item->animate(*_target) || shown;
            }
        }
    }
    if (!shown) {
        // Pausing comes before the check: wake acts only on a paused thread, so checking first
        // could miss an icon shown in between.
        pause();
        // An icon shown while this round ran has woken nothing yet.
        MutexLock itemsGuard(_itemsMutex);
        for (AnimatedIconOSD* item : _items) {
            if (item->isVisible() && item->hasImages()) {
                resume();
                break;
            }
        }
    }
    Thread::sleep(kRoundMilliseconds);
}

#pragma once

#include <set>

#include "basekit/thread/Mutex.h"
#include "basekit/thread/LoopingThread.h"

class AnimatedIconOSD;
class DrawingContext;

// The one thread that animates the shown icons: every 150 ms it draws each shown icon's frame on the
// drawing target and advances it; with no icon shown it pauses until one is.
class IconAnimator : public LoopingThread {
public:
    static IconAnimator& instance();

    void add(AnimatedIconOSD* item);
    void remove(AnimatedIconOSD* item);
    // The back-end drawn on; none stops drawing. Taken under the target lock, so that a round in progress
    // ends before a caller deletes the old target.
    void setTarget(DrawingContext* target);
    DrawingContext* getTarget();
    // Resumes a paused animator.
    void wake();
    // Stops the thread and waits for it to end; start() runs it again.
    void halt();
    void start();

protected:
    void runOnce() override;

private:
    IconAnimator();

    Mutex _itemsMutex;
    std::set<AnimatedIconOSD*> _items;
    Mutex _targetMutex;
    DrawingContext* _target = nullptr;
    Mutex _lifeMutex;
    bool _started = false;
};

#pragma once

#include <cstdint>
#include <memory>

#include "basekit/UniqueID.h"
#include "basekit/thread/ISingleton.h"
#include "platform/ui/Window.h"
#include "uikit/Timer.h"

// The live sequence of the process: whether one runs, which entry comes next and which named sequence was
// chosen. A step hands the next entry to the main window (0x511 a site, 0x512 a favorite, the target's id
// lent for the call); the main window arms timer 256 with the dwell time and connects it.
class LiveSequencer : public ISingleton {
public:
    static constexpr uint32_t kTimerId = 256;
    static constexpr uint32_t WM_SEQUENCE_SITE = 0x511;
    static constexpr uint32_t WM_SEQUENCE_FAVORITE = 0x512;

    static LiveSequencer* getInstance();

    // The window steps go to and the timer runs on; the timer lives until the window is gone (null).
    void attach(platform::ui::Window* window);
    platform::ui::Window* window() const { return _window; }
    Timer* timer() const { return _timer.get(); }

    // Whether named sequences are stepped (the chosen one) or the one stored sequence.
    void setUsesGroups(bool groups) { _groups = groups; }
    bool usesGroups() const { return _groups; }
    void setGroup(const UniqueID& group) { _group = group; }
    const UniqueID& group() const { return _group; }

    bool isRunning() const { return _running; }
    // Running from the first entry on.
    void begin();
    // Not running; the timer stops.
    void stop();
    void step();
    int32_t position() const { return _position; }
    void setPosition(int32_t position) { _position = position; }
    bool hasFavoriteEntry() const;

private:
    template <class T> friend T* singletonInstance();
    LiveSequencer() = default;

    void stepGroup();
    void stepSequence();
    void send(int32_t type, const UniqueID& target);

    platform::ui::Window* _window = nullptr;
    std::unique_ptr<Timer> _timer;
    bool _groups = false;
    bool _running = false;
    int32_t _position = 0;
    // A new id that names no group until one is chosen.
    UniqueID _group;
};

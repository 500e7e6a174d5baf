#pragma once

namespace platform::net {

// A manual-reset event that poll() can watch: once set it stays set, and every wait on it returns.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void set();
    bool isSet() const;
    // Waits until the event is set or the time is up; true when it is set.
    bool wait(int milliseconds) const;
    // Readable once the event is set.
    int fd() const { return _fd; }

private:
    int _fd;
};

} // namespace platform::net

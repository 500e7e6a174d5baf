#pragma once

#include <chrono>

// Watches the decoder library's packet entry in the test program and the control loaded into it (the
// program exports its symbols, so that the control's calls come here): counts the calls that enter a
// decoder context while another call is inside it, and can hold the next call inside its context until a
// second call enters the same context, for at most a bound. One watch at a time.
class DecodeWatch {
public:
    DecodeWatch();
    ~DecodeWatch();
    DecodeWatch(const DecodeWatch&) = delete;
    DecodeWatch& operator=(const DecodeWatch&) = delete;

    // The next call waits inside until another call enters its context, or the bound has passed.
    void holdNext(std::chrono::milliseconds bound);
    // Whether the call to hold has come and gone on (true when none was to be held).
    bool released() const;
    // Calls that met another inside the same context since the watch began.
    int overlaps() const;
};

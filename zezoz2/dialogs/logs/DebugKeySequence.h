#pragma once

#include <cstdint>

// The key sequence that opens the debug dialog: Backspace, Home, End, Delete in a row. A key that breaks
// the row starts over without counting as a new first key.
class DebugKeySequence {
public:
    // Answers true when the key completes the sequence, which then starts over.
    bool advance(uint32_t virtualKey);
    int32_t index() const { return _index; }

private:
    int32_t _index = -1;
};

/*
 * Matches key presses against a fixed order, remembering only the last matched position between
 * calls.
 */
#include "zezoz2/dialogs/logs/DebugKeySequence.h"

#include <array>
#include <cstddef>

#include "platform/ui/VirtualKeys.h"

bool DebugKeySequence::advance(uint32_t virtualKey) {
    using namespace platform::ui;
    static constexpr std::array<uint32_t, 4> kKeys = {VK_BACK, VK_HOME, VK_END, VK_DELETE};
    // Between calls _index stays within -1 to 2, so _index + 1 is a valid position.
    if (virtualKey != kKeys[static_cast<std::size_t>(_index + 1)]) {
        _index = -1;
        return false;
    }
    if (++_index == static_cast<int32_t>(kKeys.size()) - 1) {
        _index = -1;
        return true;
    }
    return false;
}

#pragma once

#include <cstdint>

// What the live client asks of the viewer control's live site table: the screen tiles (bit t for tile t,
// 0 to 63) whose view shows a camera of a connection. Safe to call from any thread; the table locks
// inside.
class ILiveSiteTable {
public:
    virtual ~ILiveSiteTable() = default;

    virtual uint64_t slotsOfCamera(int32_t handle, int32_t camera) = 0;
};

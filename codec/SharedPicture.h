#pragma once

#include <cstdint>
#include <memory>

// A picture that a decoder hands out from its own memory instead of copying it: the Y, U and V planes with
// their row strides. The planes stay unchanged until the next decode on that decoder, and for as long as
// owner is held (a reference that the decoder honours).
struct SharedPicture {
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int32_t strides[3] = {0, 0, 0};
    std::shared_ptr<const void> owner;
};

#pragma once

#include <cstdint>

namespace zezoz2 {

// The language key of a disconnection reason code of the viewer control in an edition.
const char* disconnectReasonKey(int32_t code, int32_t oemCode);

} // namespace zezoz2

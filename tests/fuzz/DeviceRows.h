#pragma once

#include "Ruzovure.h"

namespace fuzz {
// Reads a device record as the connection dialog does: its row texts and the site it opens as. False
// when the site breaks its bounds (ports past 65535, more than 16 cameras).
bool readDeviceRow(const IMSIPDevice& record);
} // namespace fuzz

/*
 * Turns on the motion-stay and sabotage status displays; the rest is inherited.
 */
#pragma once

#include "oem/OemReference.h"

class OemDIVEZ11Poplar : public OemVariant {
public:
    bool showsMotionStayStatus() const override { return true; }
    bool showsSabotageStatus() const override { return true; }
};

#pragma once

#include "oem/OemReference.h"

// The reference edition.
class OemDIVEZ11 : public OemReference {};

/*
 * Turns on the encrypted data folder; the rest is inherited.
 */
#pragma once

#include "oem/OemReference.h"

class OemDIVEZ11_Oakt : public OemVariant {
public:
    bool usesEncryptedFolder() const override { return true; }
};

/*
 * Differs from OemVariant in one answer, so the reference names apply.
 */
#pragma once

#include "oem/OemReference.h"

class OemROROR12 : public OemVariant {
public:
    bool hasAlternativeTreeBar() const override { return false; }
};

/*
 * Gives the ROWAN edition its own product name and program names; the rest is answered by
 * OemVariant and, behind it, OemReference.
 */
#pragma once

#include "oem/OemReference.h"

class OemROWAN : public OemVariant {
public:
    const wchar_t* productName() const override { return L"ROWAN Monitor"; }
    const wchar_t* exeFileName() const override { return L"RowanMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"RowanCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

/*
 * Gives the ROWAN Plus edition its own names; it derives from OemVariant, not OemROWAN, so changes
 * there do not reach it.
 */
#pragma once

#include "oem/OemReference.h"

class OemROWANPlus : public OemVariant {
public:
    const wchar_t* productName() const override { return L"ROWAN Plus Monitor"; }
    const wchar_t* exeFileName() const override { return L"RowanPlusMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"RowanPlusCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

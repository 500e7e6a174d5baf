/*
 * Gives the HAZEL edition its own product name and program names; whatever it does not override
 * comes from OemVariant and then OemReference.
 */
#pragma once

#include "oem/OemReference.h"

class OemHAZEL : public OemVariant {
public:
    const wchar_t* productName() const override { return L"HAZEL Monitor"; }
    const wchar_t* exeFileName() const override { return L"HazelMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"HazelCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

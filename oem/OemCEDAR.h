/*
 * Gives the CEDAR edition its product and program names and disables the alternative tree bar;
 * other answers are inherited.
 */
#pragma once

#include "oem/OemReference.h"

class OemCEDAR : public OemVariant {
public:
    const wchar_t* productName() const override { return L"CEDAR Monitor"; }
    const wchar_t* exeFileName() const override { return L"CedarMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"CedarCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

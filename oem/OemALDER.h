/*
 * Gives the ALDER edition its product and program names and disables the alternative tree bar;
 * other answers are inherited.
 */
#pragma once

#include "oem/OemReference.h"

class OemALDER : public OemVariant {
public:
    const wchar_t* productName() const override { return L"ALDER Monitor"; }
    const wchar_t* exeFileName() const override { return L"AlderMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"AlderCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

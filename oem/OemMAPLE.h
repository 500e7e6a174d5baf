/*
 * Gives the MAPLE edition its own product name and program names; the remaining answers are
 * inherited through OemVariant from OemReference.
 */
#pragma once

#include "oem/OemReference.h"

class OemMAPLE : public OemVariant {
public:
    const wchar_t* productName() const override { return L"MAPLE Monitor"; }
    const wchar_t* exeFileName() const override { return L"MapleMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"MapleCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

/*
 * Gives the SPRUCE edition its own product name, description and program names; apart from the
 * tree bar, its behaviour is that of OemVariant.
 */
#pragma once

#include "oem/OemReference.h"

class OemSPRUCE : public OemVariant {
public:
    const wchar_t* productName() const override { return L"SPRUCE Monitor"; }
    const wchar_t* productDescription() const override { return L"Spruce Video Monitoring Client"; }
    const wchar_t* exeFileName() const override { return L"SpruceMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"SpruceCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
};

/*
 * Describes the LARCH edition as its differences from OemVariant: its own names, three features
 * switched off and several options switched on.
 */
#pragma once

#include "oem/OemReference.h"

class OemLARCH : public OemVariant {
public:
    const wchar_t* productName() const override { return L"LARCH Monitor"; }
    const wchar_t* exeFileName() const override { return L"LarchMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"LarchCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
    bool isDragDroppable() const override { return false; }
    bool hasGSensorEvents() const override { return false; }
    bool hasGpsPanel() const override { return false; }
    bool offersSdbSetupFiles() const override { return true; }
    /* OemVariant answers false here, so this override is what brings the groups back. */
    bool hasSiteGroups() const override { return true; }
    bool hasTreeFontSizeOption() const override { return true; }
    bool hasShowAddressOption() const override { return true; }
    bool hasHardwareAcceleration() const override { return true; }
    /* Assignment drops whatever the vector held, leaving one name where OemVariant gives three. */
    void fillUserNames(std::vector<std::wstring>& names) const override { names = {L"Administrator"}; }
};

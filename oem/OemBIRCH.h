/*
 * Describes the BIRCH edition by overriding its names, switching off a group of optional features,
 * and setting its own password rule and account list. Whatever is not overridden here comes from
 * the base class.
 */
#pragma once

#include "oem/OemReference.h"

class OemBIRCH : public OemVariant {
public:
    const wchar_t* productName() const override { return L"BIRCH Monitor"; }
    const wchar_t* exeFileName() const override { return L"BirchMonitor.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"BirchCallback.exe"; }
    bool hasAlternativeTreeBar() const override { return false; }
    // Empty text rather than null, so the result can still be read as a string.
    const wchar_t* productDescription() const override { return L""; }
    int32_t maxPlaybackSpeed() const override { return 64; }
    bool isDragDroppable() const override { return false; }
    bool hasTextInPanel() const override { return false; }
    bool supportsEventCallback() const override { return false; }
    bool hasPtzControl() const override { return false; }
    bool hasMp4Backup() const override { return false; }
    bool hasAviBackup() const override { return false; }
    bool hasDigitalZoom() const override { return false; }
    // The assignment discards whatever the caller's vector held, as the interface requires.
    void fillUserNames(std::vector<std::wstring>& names) const override { names = {L"admin"}; }
    // At least 8 characters, none of # & < > ` { } ~, at least one ASCII letter and one digit.
    bool isValidPassword(const std::wstring& password) const override;
};

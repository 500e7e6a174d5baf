/*
 * Supplies the default answers to the edition questions in two layers. The first holds the full
 * reference set, the second changes the few answers that the other editions have in common. A call
 * through an Oem pointer lands on the most derived override, so a value edited here changes each
 * edition that does not override it.
 */
#pragma once

#include "oem/Oem.h"

// The values of the reference edition. Every edition derives from it and overrides what differs.
class OemReference : public Oem {
public:
    // The text getters return string literals, so the pointers stay valid for the whole run and
    // must not be freed.
    const wchar_t* productName() const override { return L"QUVEL"; }
    const wchar_t* productDescription() const override { return L"Network Monitoring Software"; }
    const wchar_t* exeFileName() const override { return L"Zezoz2.exe"; }
    const wchar_t* callbackExeFileName() const override { return L"QuvelCallback2.exe"; }
    const wchar_t* setupDbFileName() const override { return L"setup.db"; }
    const wchar_t* appDbFileName() const override { return L"app.db"; }
    // Equal to appDbFileName, so the name alone does not tell the two apart.
    const wchar_t* userDbFileName() const override { return L"app.db"; }
    const wchar_t* systemLogFileName() const override { return L"system.log"; }
    const wchar_t* debugLogFileName() const override { return L"debugex.log"; }
    const wchar_t* callbackLogFileName() const override { return L"callback.log"; }
    // The value carries no leading dot.
    const wchar_t* backupFileExtension() const override { return L"strg"; }
    const wchar_t* defaultUserName() const override { return L"Administrator"; }
    const wchar_t* extraText() const override { return L""; }
    int32_t defaultLivePort() const override { return 10101; }
    int32_t defaultPlaybackPort() const override { return 10102; }
    int32_t defaultSetupPort() const override { return 10103; }
    int32_t defaultCallbackPort() const override { return 10110; }
    int32_t maxPlaybackSpeed() const override { return 32; }
    bool switch19() const override { return true; }
    bool switch20() const override { return true; }
    bool switch21() const override { return true; }
    bool isDragDroppable() const override { return true; }
    bool hasGSensorEvents() const override { return true; }
    bool hasGpsPanel() const override { return true; }
    bool hasTextInPanel() const override { return true; }
    bool supportsEventCallback() const override { return true; }
    bool hasPtzControl() const override { return true; }
    bool hasMp4Backup() const override { return true; }
    bool hasAviBackup() const override { return true; }
    // OemVariant leaves this true, so an edition without the bar has to say so itself.
    bool hasAlternativeTreeBar() const override { return true; }
    // This and the next three answers start as false; an edition opts in by overriding, as
    // OemLARCH does with offersSdbSetupFiles.
    bool showsMotionStayStatus() const override { return false; }
    bool showsSabotageStatus() const override { return false; }
    bool usesEncryptedFolder() const override { return false; }
    bool offersSdbSetupFiles() const override { return false; }
    bool hasDigitalZoom() const override { return true; }
    void fillUserNames(std::vector<std::wstring>& names) const override {
        // Assignment replaces the caller's contents. User and user are separate entries, so letter
        // case matters in this list.
        names = {L"Administrator", L"Admin", L"User", L"user"};
    }
    bool isValidPassword(const std::wstring&) const override { return true; }
    bool usesSequenceGroups() const override { return true; }
};

// The values that every edition but the reference one shares: a single sequence list, no camera nodes in
// the site tree, and three recorder account names.
class OemVariant : public OemReference {
public:
    bool usesSequenceGroups() const override { return false; }
    bool hasSiteGroups() const override { return false; }
    void fillUserNames(std::vector<std::wstring>& names) const override {
        names = {L"Administrator", L"Admin", L"User"};
    }
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What differs between the editions: names, file names, defaults and feature switches. Texts are constants
// owned by the edition. Editions hold no state and may be read from any thread.
class Oem {
public:
    virtual ~Oem() = default;

    virtual const wchar_t* productName() const = 0;
    virtual const wchar_t* productDescription() const = 0;
    virtual const wchar_t* exeFileName() const = 0;
    virtual const wchar_t* callbackExeFileName() const = 0;
    virtual const wchar_t* setupDbFileName() const = 0;
    virtual const wchar_t* appDbFileName() const = 0;
    virtual const wchar_t* userDbFileName() const = 0;
    virtual const wchar_t* systemLogFileName() const = 0;
    virtual const wchar_t* debugLogFileName() const = 0;
    virtual const wchar_t* callbackLogFileName() const = 0;
    // Extension of recording-storage backup files, without the dot.
    virtual const wchar_t* backupFileExtension() const = 0;
    // The program user created with every right when the user table is empty.
    virtual const wchar_t* defaultUserName() const = 0;
    virtual const wchar_t* extraText() const = 0;
    virtual int32_t defaultLivePort() const = 0;
    virtual int32_t defaultPlaybackPort() const = 0;
    virtual int32_t defaultSetupPort() const = 0;
    virtual int32_t defaultCallbackPort() const = 0;
    // The fast-forward multiplier wraps back to 1 after this value.
    virtual int32_t maxPlaybackSpeed() const = 0;
    virtual bool switch19() const = 0;
    virtual bool switch20() const = 0;
    virtual bool switch21() const = 0;
    virtual bool isDragDroppable() const = 0;
    virtual bool hasGSensorEvents() const = 0;
    virtual bool hasGpsPanel() const = 0;
    virtual bool hasTextInPanel() const = 0;
    virtual bool supportsEventCallback() const = 0;
    virtual bool hasPtzControl() const = 0;
    virtual bool hasMp4Backup() const = 0;
    virtual bool hasAviBackup() const = 0;
    virtual bool hasAlternativeTreeBar() const = 0;
    virtual bool showsMotionStayStatus() const = 0;
    virtual bool showsSabotageStatus() const = 0;
    // The data folder gets "_enc", stored credentials are protected and typed passwords are digested.
    virtual bool usesEncryptedFolder() const = 0;
    virtual bool offersSdbSetupFiles() const = 0;
    virtual bool hasDigitalZoom() const = 0;
    virtual bool hasLogout() const { return false; }
    // Replaces the contents of names with the recorder account names offered for a site.
    virtual void fillUserNames(std::vector<std::wstring>& names) const = 0;
    // The rule for a program user's password.
    virtual bool isValidPassword(const std::wstring& password) const = 0;
    virtual bool usesSequenceGroups() const = 0;
    virtual bool hasSiteGroups() const { return true; }
    virtual bool usesFavoriteGroups() const { return true; }
    virtual bool hasTreeFontSizeOption() const { return false; }
    virtual bool hasShowAddressOption() const { return false; }
    virtual bool hasHardwareAcceleration() const { return false; }
    // The status panel's event pop-up switch.
    virtual bool hasEventPopupOption() const { return true; }
};

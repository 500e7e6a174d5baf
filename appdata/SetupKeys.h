#pragma once

#include <cstdint>

// Keys of the settings store (compared without regard to case).
constexpr const char* kSetupMagic = "Magic";
constexpr const char* kSetupVersion = "Version";
constexpr const char* kSetupInitialized = "Initialized";
constexpr const char* kSetupLiveReconnectable = "system/LiveReconnectable";
constexpr const char* kSetupSecondaryMonitor = "system/SecondaryMonitor";
constexpr const char* kSetupEventPopupDuration = "system/EventPopupDuration";
// The key text of the cipher that protects stored names and recorder passwords; never exported or
// imported with the settings.
constexpr const char* kSetupCipherKey = "system/CipherKey";
// The service password of the Oakt DDNS provider; like the cipher key, never exported, imported or logged.
constexpr const char* kSetupOaktPassword = "ddns/OaktPassword";
constexpr const char* kSetupOaktPasswordDefault = "!vardomile!";
constexpr const char* kSetupLanguage = "display/Language";
constexpr const char* kSetupFont = "display/Font";
constexpr const char* kSetupDateFormat = "display/DateFormat";
constexpr const char* kSetupTimeFormat = "display/TimeFormat";
constexpr const char* kSetupAlphaBlending = "display/AlphaBlending";
constexpr const char* kSetupVideoAcceleration = "display/VideoAcceleration";
constexpr const char* kSetupVideoOverlay = "display/VideoOverlay";
constexpr const char* kSetupAspectRatio = "display/AspectRatio";
constexpr const char* kSetupVideoDrawMode = "display/VideoDrawMode";
constexpr const char* kSetupHwaccel = "display/Hwaccel";
constexpr const char* kSetupDateTimeFontSize = "display/DateTimeFontSize";
constexpr const char* kSetupDateTimePosition = "display/DateTimePosition";
constexpr const char* kSetupOsdVisibilityMask = "display/OSDVisibilityMask";
constexpr const char* kSetupTitleFontSize = "display/TitleFontSize";
constexpr const char* kSetupTreeFontSize = "display/TreeFontSize";
constexpr const char* kSetupShowAddressTreeSite = "display/ShowAddressTreeSite";
constexpr const char* kSetupSequenceDuration = "sequence/Duration";
constexpr const char* kSetupCallbackPort = "callback/Port";
constexpr const char* kSetupCallbackAutoRunnable = "callback/AutoRunnable";
constexpr const char* kSetupAudioVolume = "app/AudioVolume";
constexpr const char* kSetupAudioMuted = "app/AudioMuted";
constexpr const char* kSetupSitePanelVisible = "app/SitePanelVisible";
constexpr const char* kSetupToolPanelVisible = "app/ToolPanelVisible";

// Groups of settings that a batch tells its listeners about.
constexpr int32_t kSetupGroupSystem = 0x1;
constexpr int32_t kSetupGroupDisplay = 0x2;
constexpr int32_t kSetupGroupSequence = 0x4;
constexpr int32_t kSetupGroupUserRights = 0x8;
constexpr int32_t kSetupGroupAudio = 0x10000;
constexpr int32_t kSetupGroupLanguage = 0x20000;
constexpr int32_t kSetupGroupAll = -1;
